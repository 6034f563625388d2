#include <filesystem>
#include <string>
#include <system_error>

#include "host/NativeHost.h"

namespace host {

std::string RunningExecutable() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
}

std::string RunningToolFolder() {
    NativeFileSystem files;
    return ToolFolderOf(files, RunningExecutable(), kNativeReadmeLayout);
}

}  // namespace host
