#include "host/ToolFolder.h"

#include <filesystem>
#include <system_error>

namespace host {

std::string ToolFolderOf(const std::string& executable) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(executable).parent_path();
    const fs::path installed = folder.parent_path() / kInstalledDataFolder;
    std::error_code failed;
    if (!fs::is_regular_file(folder / "readme.txt", failed) &&
        fs::is_regular_file(installed / "readme.txt", failed)) {
        return installed.string();
    }
    return folder.string();
}

std::string RunningExecutable() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
}

}  // namespace host
