#pragma once

#include <string>
#include <vector>

#include "host/ModuleLoader.h"

namespace host {

// The tool's modules on Linux (host/ModuleLoader.h), loaded with dlopen.

// Where the module `moduleName` is looked for, in order, for the program at `executable`: beside
// the program (a build folder), then in the installed library folder below the program's prefix.
std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName);

// The loader of the module `moduleName` from the first of `candidates` that can be read.
ModuleLoader NativeModuleLoader(const std::string& moduleName, std::vector<std::string> candidates);

}  // namespace host
