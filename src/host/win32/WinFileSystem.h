#pragma once

#include "host/FileSystem.h"

namespace host {

// The file-system layer on Windows, over the system's own file calls. Copies are flushed to disk
// before they are moved over their target in one step.
class WinFileSystem : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    std::uint64_t FileLength(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> TryOpenRead(const std::string& path) override;
    std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                          const std::string& target) override;
    void RemoveStaleCopies(const std::string& target, const std::string& spare) override;
    void RequireFile(const std::string& path) override;
    void RemoveFile(const std::string& path) override;
};

}  // namespace host
