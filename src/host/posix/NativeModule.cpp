/*
 * Finds the tool's loadable modules and looks up entry points in them: the running executable's
 * path gives the candidate files, and the shared LoadModuleEntry is handed them with the access
 * and dlopen steps supplied here.
 */
#include "host/NativeModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "host/NativeHost.h"

namespace host {

std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName) {
    // For /usr/bin/tool the candidates lie in /usr/bin and in /usr followed by the install folder.
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    // GRVX3_AUDIO_MODULE_DIR is the modules' install folder below the prefix, from the build.
    const std::filesystem::path installed =
        (folder.parent_path() / GRVX3_AUDIO_MODULE_DIR / moduleName).lexically_normal();
    return {(folder / moduleName).string(), installed.string()};
}

ModuleLoader NativeModuleLoader(const std::string& moduleName,
                                std::vector<std::string> candidates) {
    return {
        .ModuleName = moduleName,
        .Candidates = std::move(candidates),
        .Exists = [](const std::string& path) { return access(path.c_str(), R_OK) == 0; },
        .Entry = [](const std::string& path, const char* entry, std::string& error) -> void* {
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            void* found = module != nullptr ? dlsym(module, entry) : nullptr;
            if (found == nullptr) {
                // dlerror gives the text of the failed dlopen or dlsym, or null when a symbol was
                // found with a null address, and a string cannot be assigned from null.
                const char* text = dlerror();
                error = text != nullptr ? text : "";
            }
            return found;
        },
    };
}

void* LoadNativeModuleEntry(const std::string& module, const char* entry, std::string& failure) {
    const std::string name = module + ".so";
    return LoadModuleEntry(NativeModuleLoader(name, ModuleCandidates(RunningExecutable(), name)),
                           entry, "this command", "module", failure);
}

}  // namespace host
