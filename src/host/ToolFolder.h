#pragma once

#include <string>

namespace host {

// Where an installed editor keeps its readme, below the prefix its bin folder lies in.
inline constexpr const char* kInstalledDataFolder = "share/grvx3-soundtrack-editor";

// The tool's own folder for the program at `executable`: the folder that holds it, or, when no
// readme lies there but one lies in the installed data folder beside that folder's parent (an
// installed editor in PREFIX/bin), that data folder. A Windows program keeps its readme beside it.
std::string ToolFolderOf(const std::string& executable);

// The running program's own file, or empty text when the system does not tell.
std::string RunningExecutable();

}  // namespace host
