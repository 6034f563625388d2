#include "host/NativeModule.h"

#include <windows.h>

#include <utility>

#include "host/NativeHost.h"

namespace host {

std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName) {
    const std::size_t slash = executable.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
    return {folder + moduleName};
}

ModuleLoader NativeModuleLoader(const std::string& moduleName,
                                std::vector<std::string> candidates) {
    return {
        .ModuleName = moduleName,
        .Candidates = std::move(candidates),
        .Exists =
            [](const std::string& path) {
                const DWORD attributes = GetFileAttributesW(WideFromAnsi(path).c_str());
                return attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            },
        // The module and the libraries it imports come from its own folder and the system's, never
        // from the current folder or the search path, where anyone's DLL of the same name may lie.
        .Entry = [](const std::string& path, const char* entry, std::string& error) -> void* {
            HMODULE module =
                LoadLibraryExW(WideFromAnsi(path).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (module == nullptr) {
                error = WindowsErrorText(GetLastError());
                return nullptr;
            }
            // GetProcAddress answers with a generic function pointer, handed on as an address.
            void* found = reinterpret_cast<void*>(GetProcAddress(module, entry));
            if (found == nullptr) {
                error = WindowsErrorText(GetLastError());
            }
            return found;
        },
    };
}

void* LoadNativeModuleEntry(const std::string& module, const char* entry, std::string& failure) {
    const std::string name = module + ".dll";
    return LoadModuleEntry(NativeModuleLoader(name, ModuleCandidates(RunningExecutable(), name)),
                           entry, "this command", "module", failure);
}

}  // namespace host
