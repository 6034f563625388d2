#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// The tool's modules (the converter, the packs' zip archive) keep libraries that are slow to load
// out of the programs, which load a module on the first call that needs it. What differs between
// the platforms is how a module is found and loaded, which each back end hands in here.
struct ModuleLoader {
    // The module's file name, for the reason given when none is found.
    std::string ModuleName;
    // Where the module is looked for, in order; the first that exists is the one loaded.
    std::vector<std::string> Candidates;
    // Whether a readable file is at the path.
    std::function<bool(const std::string& path)> Exists;
    // Loads the module at the path and answers its entry point `entry`; nullptr, with `error` set
    // to the system's words, when the module cannot be loaded or has no such entry point. A
    // module is never unloaded: the libraries it brings keep threads and handlers of their own
    // that must not outlive their code.
    std::function<void*(const std::string& path, const char* entry, std::string& error)> Entry;
};

// The first of the loader's candidates that exists; empty when none does.
std::string FoundModule(const ModuleLoader& loader);

// Loads the first candidate that exists and answers its entry point `entry`; nullptr, with
// `failure` set, when none exists ("WHAT needs NAME, which is not installed") or the one found
// cannot be loaded ("the NOUN PATH could not be loaded: ERROR").
void* LoadModuleEntry(const ModuleLoader& loader, const char* entry, const std::string& what,
                      const std::string& noun, std::string& failure);

}  // namespace host
