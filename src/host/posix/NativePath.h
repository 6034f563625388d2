#pragma once

#include <string>

namespace host {

// The Linux form of a path written the Windows way, with "\" between folders: every "\" becomes
// "/". Only for texts that are Windows-style by nature: the INI locations of the settings store,
// which name files as the Windows profile calls do, and the program of a stored Windows command
// line. The paths the tool builds and the user picks are native already and never pass through
// it, for on Linux a "\" is an ordinary character of a file name.
std::string NativePath(const std::string& path);

}  // namespace host
