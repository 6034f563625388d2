#include "host/ToolFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <system_error>

namespace host {

std::string ToolFolderOf(const std::string& executable) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(executable).parent_path();
#ifndef _WIN32
    const fs::path installed = folder.parent_path() / kInstalledDataFolder;
    std::error_code failed;
    if (!fs::is_regular_file(folder / "readme.txt", failed) &&
        fs::is_regular_file(installed / "readme.txt", failed)) {
        return installed.string();
    }
#endif
    return folder.string();
}

std::string RunningExecutable() {
#ifdef _WIN32
    // The path can be longer than MAX_PATH; the buffer grows until the whole path fits.
    std::string program(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) {
            return {};
        }
        if (length < program.size()) {
            program.resize(length);
            return program;
        }
        program.resize(program.size() * 2);
    }
#else
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
#endif
}

}  // namespace host
