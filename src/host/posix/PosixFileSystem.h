#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "host/FileSystem.h"
#include "host/posix/AnyCasePath.h"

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
    std::unique_ptr<ListingScope> ShareListings() override;

private:
    class SharedListings;
    // The path as the disk spells it (PathInAnyCase), from the shared listings while a scope is
    // open.
    std::string Native(const std::string& path);

    CopyWatch m_watch;
    // A window's worker thread may use the file system while the window's thread holds a scope.
    std::mutex m_listingsMutex;
    FolderListings m_listings;
    int m_scopes = 0;  // the ListingScopes open; the listings are dropped when the last one ends
};

}  // namespace host
