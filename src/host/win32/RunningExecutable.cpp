#include <windows.h>

#include <algorithm>
#include <bit>
#include <string>
#include <thread>

#include "host/NativeHost.h"

namespace host {

std::string RunningExecutable() {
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
}

std::string RunningToolFolder() {
    NativeFileSystem files;
    return ToolFolderOf(files, RunningExecutable(), kNativeReadmeLayout);
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace host
