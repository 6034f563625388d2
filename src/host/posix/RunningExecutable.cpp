#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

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

unsigned UsableProcessors() {
    // A program started under taskset or in a container with fewer processors than the machine
    // runs on those alone, which hardware_concurrency does not know.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace host
