#pragma once

#include "host/FileSystem.h"

namespace host {

// The file-system layer on Linux. Paths are used exactly as given, a "\" in them too. Copies go
// through the kernel (copy_file_range) and are flushed to disk before they are renamed over their
// target.
class PosixFileSystem : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    std::uint64_t FileLength(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                          const std::string& target) override;
    void RemoveStaleCopy(const std::string& target) override;
    void RequireFile(const std::string& path) override;
    void RemoveFile(const std::string& path) override;
};

}  // namespace host
