#pragma once

#include <string>
#include <vector>

#include "host/ModuleLoader.h"

namespace host {

// The tool's modules on Windows (host/ModuleLoader.h): DLLs beside the programs, with the DLLs of
// the libraries they bring beside them.

// Where the module `moduleName` is looked for for the program at `executable`: beside the
// program, and only there, as the libraries it loads are looked for only beside it.
std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName);

// The loader of the module `moduleName` from the first of `candidates` that exists, loaded from
// that full path with no search of the system's path.
ModuleLoader NativeModuleLoader(const std::string& moduleName, std::vector<std::string> candidates);

}  // namespace host
