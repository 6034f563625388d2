#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace host {

// The name of the temporary copy beside a target is the target's name with this suffix, so no
// copy is ever taken for a music file.
inline constexpr const char* kStagingSuffix = ".grvx3tmp";

// A failed file operation. what() names the operation and the path and ends with the system's
// reason, e.g. `Cannot copy "a.mp3" to "orbit.mus": No space left on device`.
class FileError : public std::system_error {
public:
    FileError(std::error_code code, const std::string& operation)
        : std::system_error(code, operation) {}
};

// A file opened for reading at byte positions.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual std::uint64_t Length() = 0;
    // Reads up to `count` bytes at `offset`; fewer only at the end of the file. Throws FileError.
    virtual std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) = 0;
};

// A whole copy of a file written to a temporary file beside its target. Until Commit the target is
// untouched; an uncommitted copy is removed when the object goes away, so a failure at any step
// leaves the folder as it was.
class StagedFile {
public:
    virtual ~StagedFile() = default;
    // The temporary file's path, readable through the file system like any other file.
    virtual const std::string& Path() const = 0;
    virtual std::uint64_t Length() = 0;
    // Writes `bytes` at `offset` of the copy, growing it when the write passes its end.
    virtual void WriteAt(std::uint64_t offset, const std::string& bytes) = 0;
    // Flushes the copy to disk and renames it over the target in one step.
    virtual void Commit() = 0;
};

// The one layer through which the soundtrack logic touches the disk. Paths are the platform's own,
// as the core builds and the user picks them, and are used as they are: nothing is rewritten, so
// on Linux a "\" is part of a file name.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when `path` names a file that can be opened for reading and closed again; false on any
    // failure, and for a folder.
    virtual bool FileExists(const std::string& path) = 0;

    // The length in bytes of the file at `path`. Throws FileError.
    virtual std::uint64_t FileLength(const std::string& path) = 0;

    // Opens `path` for reading. Throws FileError.
    virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;

    // Copies `source` whole to a temporary file beside `target`. Throws FileError.
    virtual std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                                  const std::string& target) = 0;

    // Removes a temporary copy for `target` that an interrupted run left behind, if there is one.
    virtual void RemoveStaleCopy(const std::string& target) = 0;

    // Throws the FileError that deleting `path` would give when it names no file.
    virtual void RequireFile(const std::string& path) = 0;

    // Deletes one file; fails when it is missing. Throws FileError.
    virtual void RemoveFile(const std::string& path) = 0;
};

}  // namespace host
