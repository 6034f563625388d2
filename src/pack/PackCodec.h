#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ReadableFile.h"
#include "host/StagedFile.h"

namespace pack {

// The zip archive and the hash that packs are made of. Their libraries (libzip, which brings
// OpenSSL's libcrypto, and Nettle) take as long to load as a whole `list` takes to run, so the
// programs do not link them: they live in the module grvx3-pack.so, loaded by the first command
// that reads or writes a pack (pack/zip/ZipPackCodec.h).

// Bytes handed over piece by piece, each piece a buffer that the next one reuses.
using ByteSink = std::function<void(const std::string& piece)>;

// A zip archive read from a file of the file-system layer.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // Every entry's name, as the archive stores it.
    virtual std::vector<std::string> EntryNames() = 0;
    // The unpacked size that the archive declares for the entry `name`; none when it has none.
    virtual std::optional<std::uint64_t> DeclaredSize(const std::string& name) = 0;
    // Unpacks the entry `name` into `sink`. Answers why it cannot when the entry is missing, cannot
    // be unpacked, or unpacks to more than `most` bytes or to another length than it declares,
    // which is counted as it is unpacked, since a declared size may lie; empty when it was unpacked
    // whole. Throws host::FileError when the file cannot be read.
    virtual std::string Unpack(const std::string& name, std::uint64_t most,
                               const ByteSink& sink) = 0;
};

// A new zip archive written into a staged file, which takes its target's name only once whole.
class ArchiveWriter {
public:
    virtual ~ArchiveWriter() = default;
    // Adds the whole of `file` as the entry `name`, stored as it is: MP3 data does not shrink.
    virtual void AddFile(const std::string& name, std::unique_ptr<host::ReadableFile> file) = 0;
    // Adds `bytes` as the entry `name`, compressed.
    virtual void AddBytes(const std::string& name, std::string bytes) = 0;
    // Writes the archive and renames it over its target. Throws host::FileError.
    virtual void Commit() = 0;
};

// A SHA-256 of bytes given piece by piece.
class Sha256 {
public:
    virtual ~Sha256() = default;
    virtual void Update(const char* bytes, std::size_t count) = 0;
    // The digest in lower-case hex; the hash is not to be used afterwards.
    virtual std::string HexDigest() = 0;
};

class PackCodec {
public:
    virtual ~PackCodec() = default;
    // The archive of `file`; nullptr, with `reason` set, when it is no zip archive or one cut
    // short. Throws host::FileError when the file cannot be read.
    virtual std::unique_ptr<ArchiveReader> OpenArchive(std::unique_ptr<host::ReadableFile> file,
                                                       std::string& reason) = 0;
    // A new, empty archive to be written into `file`. Throws host::FileError.
    virtual std::unique_ptr<ArchiveWriter> NewArchive(std::unique_ptr<host::StagedFile> file) = 0;
    virtual std::unique_ptr<Sha256> NewSha256() = 0;
};

// The module that holds the codec, by its file name without the platform's suffix
// (grvx3-pack.so, grvx3-pack.dll), and its one entry point, which hands over a codec that the
// caller owns.
inline constexpr const char* kPackModule = "grvx3-pack";
inline constexpr const char* kPackModuleEntry = "grvx3_make_pack_codec";
using MakePackCodec = PackCodec* (*)();

}  // namespace pack
