#pragma once

#include <string>
#include <vector>

#include "host/ProgramStarter.h"

namespace host {

// Starts programs on Windows: the command line goes to the system unchanged, with no shell in
// between, so nothing in a file name can run a command. The system reads the program from the
// line itself: a quoted first word, or else the shortest text up to a blank that names a file,
// found by the system's own program search (the tool's folder, the current folder, the system
// folders, then PATH) with ".exe" added to a name that has no extension. The window style is
// the show command of the program's first window. The tool's paths are Windows paths already and
// pass as they stand. The working folder becomes the program's current folder; the system still
// finds the program from the tool's. A working folder that is missing or no folder fails the
// start before any program runs, the message naming it. A failure's text is the system's, its
// insert filled with the program the line named.
class WinProgramStarter : public ProgramStarter {
public:
    WinProgramStarter() = default;

    void Start(const std::string& CommandLine, int WindowStyle,
               const std::vector<std::string>& toolPaths = {},
               const std::string& workingFolder = {}) override;
};

}  // namespace host
