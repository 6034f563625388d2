/*
 * Finds the running program's path through the /proc/self/exe link; a failed read gives empty
 * text, not an exception.
 */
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

}  // namespace host
