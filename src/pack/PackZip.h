#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/ReadableFile.h"
#include "host/StagedFile.h"

struct zip;

namespace pack {

// The libzip source over one file of the file-system layer (PackZip.cpp).
class ZipFileSource;

// A pack that is refused: what() is the reason, worded to follow "Cannot apply the pack ...: ".
class PackRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A zip archive read through the file-system layer, so that libzip opens no path of its own and
// reads only the ordinary file that the layer opened.
class PackZip {
public:
    // Opens the archive of `file`. Throws PackRefused when it is no zip archive or is cut short.
    explicit PackZip(std::unique_ptr<host::ReadableFile> file);
    ~PackZip();
    PackZip(const PackZip&) = delete;
    PackZip& operator=(const PackZip&) = delete;

    // Every entry's name, as the archive stores it.
    std::vector<std::string> EntryNames();

    // The unpacked size that the archive declares for the entry `name`; none when it has none.
    std::optional<std::uint64_t> DeclaredSize(const std::string& name);

    // Unpacks the entry `name`, handing its bytes to `sink` piece by piece, and answers how many
    // there were. Throws PackRefused when it is missing, cannot be unpacked, or unpacks to more
    // than `most` bytes or more than it declares, which is counted as it is unpacked, since a
    // declared size may lie.
    std::uint64_t Unpack(const std::string& name, std::uint64_t most,
                         const std::function<void(const char* bytes, std::size_t count)>& sink);

private:
    std::unique_ptr<ZipFileSource> m_source;
    zip* m_archive = nullptr;
};

// A new zip archive written into a staged file through the file-system layer, so that it takes
// the target's name only once it is whole and on disk.
class PackZipWriter {
public:
    explicit PackZipWriter(std::unique_ptr<host::StagedFile> file);
    ~PackZipWriter();
    PackZipWriter(const PackZipWriter&) = delete;
    PackZipWriter& operator=(const PackZipWriter&) = delete;

    // Adds the whole of `file` as the entry `name`, stored as it is: MP3 data does not shrink.
    void AddFile(const std::string& name, std::unique_ptr<host::ReadableFile> file);
    // Adds `bytes` as the entry `name`, compressed.
    void AddBytes(const std::string& name, std::string bytes);
    // Writes the archive and renames it over its target. Throws host::FileError.
    void Commit();

private:
    std::unique_ptr<ZipFileSource> m_target;
    std::vector<std::unique_ptr<ZipFileSource>> m_inputs;
    std::list<std::string> m_buffers;  // the bytes of AddBytes, which libzip reads at Commit
    zip* m_archive = nullptr;
};

}  // namespace pack
