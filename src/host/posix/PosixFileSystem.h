#pragma once

#include <functional>
#include <utility>

#include "host/FileSystem.h"

namespace host {

// The file-system layer on Linux. Paths are taken as given, a "\" in them too, except that a part
// not there as spelt is found in any case (PathInAnyCase). Copies go through the kernel
// (copy_file_range) and are flushed to disk before they are renamed over their target.
class PosixFileSystem : public FileSystem {
public:
    // Told the bytes copied so far before each piece of a copy is read.
    using CopyWatch = std::function<void(std::uint64_t copied)>;

    PosixFileSystem() = default;
    // Calls `watch` before each piece of every copy, so that a test can change a source while it
    // is copied.
    explicit PosixFileSystem(CopyWatch watch) : m_watch(std::move(watch)) {}

    bool FileExists(const std::string& path) override;
    std::uint64_t FileLength(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> TryOpenRead(const std::string& path) override;
    std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                          const std::string& target) override;
    void RemoveStaleCopies(const std::string& target, const std::string& spare) override;
    std::unique_ptr<FolderLock> LockFolder(const std::string& folder,
                                           std::chrono::milliseconds bound) override;
    void RequireFile(const std::string& path) override;
    void RemoveFile(const std::string& path) override;
    std::string PathOnDisk(const std::string& path) override;

private:
    CopyWatch m_watch;
};

}  // namespace host
