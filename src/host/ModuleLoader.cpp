/*
 * Takes the first candidate that Exists accepts and has Entry load it, turning a failure into a
 * sentence for the user.
 */
#include "host/ModuleLoader.h"

namespace host {

std::string FoundModule(const ModuleLoader& loader) {
    for (const std::string& candidate : loader.Candidates) {
        if (loader.Exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

void* LoadModuleEntry(const ModuleLoader& loader, const char* entry, const std::string& what,
                      const std::string& noun, std::string& failure) {
    const std::string path = FoundModule(loader);
    if (path.empty()) {
        failure = what + " needs " + loader.ModuleName + ", which is not installed";
        return nullptr;
    }
    std::string error;
    // A later candidate is not tried when this one fails to load. On success `failure` is left as
    // it was.
    void* found = loader.Entry(path, entry, error);
    if (found == nullptr) {
        failure = "the " + noun + " " + path + " could not be loaded" +
                  (error.empty() ? std::string() : ": " + error);
    }
    return found;
}

}  // namespace host
