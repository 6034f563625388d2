#pragma once

#include <string>

#include "host/FileSystem.h"

namespace host {

// The tool's readme, which the Help menu shows.
inline constexpr const char* kReadmeName = "readme.txt";

// Where an installed editor keeps its readme, below the prefix its bin folder lies in.
inline constexpr const char* kInstalledDataFolder = "share/grvx3-soundtrack-editor";

// Where a platform's programs find their readme: a Windows program keeps it beside itself; a
// Linux program may also be installed as PREFIX/bin with the readme in PREFIX's data folder.
enum class ReadmeLayout { BesideProgram, BesideProgramOrInstalled };

// The tool's own folder for the program at `executable`: the folder that holds it, or, with
// BesideProgramOrInstalled, when no readme lies there but one lies in the installed data folder
// beside that folder's parent (an installed editor in PREFIX/bin), that data folder. Whether a
// readme lies in a folder is asked of `files`, so one named README.TXT counts as it would on
// Windows. A system that does not name the program (an empty `executable`) leaves the current
// folder ".".
std::string ToolFolderOf(FileSystem& files, const std::string& executable, ReadmeLayout layout);

}  // namespace host
