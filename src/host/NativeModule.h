#pragma once

#include <string>
#include <vector>

#include "host/ModuleLoader.h"

namespace host {

// The tool's modules as each platform's back end finds and loads them (host/ModuleLoader.h): on
// Linux with dlopen, on Windows with LoadLibraryExW, each module's own libraries beside it.

// Where the module `moduleName` is looked for, in order, for the program at `executable`: on
// Linux beside the program (a build folder), then in the installed library folder below the
// program's prefix; on Windows beside the program only, as the libraries it loads are looked for
// only beside it.
std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName);

// The loader of the module `moduleName` from the first of `candidates` that exists, loaded from
// that full path; on Windows with no search of the system's path.
ModuleLoader NativeModuleLoader(const std::string& moduleName, std::vector<std::string> candidates);

}  // namespace host
