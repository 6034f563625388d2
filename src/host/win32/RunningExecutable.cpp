#include <windows.h>

#include <string>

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

}  // namespace host
