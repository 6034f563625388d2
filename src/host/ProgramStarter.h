#pragma once

#include <string>
#include <vector>

#include "host/StartError.h"

namespace host {

// Window styles of a started program.
inline constexpr int kNormalFocus = 1;     // a normal window that gets the focus
inline constexpr int kMinimizedFocus = 2;  // a minimized window that gets the focus

// Starts programs from a command line, without a shell, and returns at once.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // Starts `CommandLine`: its first word names the program, the rest are its arguments, with
    // double quotes grouping blanks as on Windows. `toolPaths` lists the paths the tool itself put
    // into the arguments (a music file, the readme), which the host hands on in a form the started
    // program can open. `workingFolder`, a path of the tool's like those, is the program's current
    // folder; empty, the program shares the tool's. Does not wait for the program. Throws
    // StartError when it cannot start, a working folder that cannot be entered included.
    virtual void Start(const std::string& CommandLine, int WindowStyle,
                       const std::vector<std::string>& toolPaths = {},
                       const std::string& workingFolder = {}) = 0;
};

}  // namespace host
