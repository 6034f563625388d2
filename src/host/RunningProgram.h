#pragma once

#include <string>

namespace host {

// What the running program learns of itself from the system. Each back end answers for its
// platform; the programs and tests that link one reach these through host/NativeHost.h.

// The running program's own file, or empty text when the system does not tell.
std::string RunningExecutable();

// The running tool's own folder, where its readme lies (ToolFolderOf the running program, with the
// platform's readme layout); the current folder "." when the system does not name the program.
std::string RunningToolFolder();

// How many processors the running program may run on: those of its affinity where the system
// tells, at least 1.
unsigned UsableProcessors();

}  // namespace host
