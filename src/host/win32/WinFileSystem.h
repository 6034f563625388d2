#pragma once

#include <functional>
#include <utility>

#include "host/FileSystem.h"

namespace host {

// The file-system layer on Windows, over the system's own file calls. Copies are flushed to disk
// before they are moved over their target in one step.
class WinFileSystem : public FileSystem {
public:
    // Told the bytes copied so far before each piece of a copy is read.
    using CopyWatch = std::function<void(std::uint64_t copied)>;

    WinFileSystem() = default;
    // Calls `watch` before each piece of every copy, so that a test can change a source while it
    // is copied.
    explicit WinFileSystem(CopyWatch watch) : m_watch(std::move(watch)) {}

    bool FileExists(const std::string& path) override;
    std::uint64_t FileLength(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> TryOpenRead(const std::string& path) override;
    std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                          const std::string& target) override;
    std::unique_ptr<StagedFile> StageCopyAlongside(const std::string& source,
                                                   const std::string& target,
                                                   const std::function<void()>& alongside) override;
    std::unique_ptr<StagedFile> StageNew(const std::string& target) override;
    void MoveOver(const std::string& from, const std::string& to) override;
    void FlushFolder(const std::string& folder) override;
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
