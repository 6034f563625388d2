#pragma once

#include <string>

namespace host {

// The path as the operating system spells it. The soundtrack settings and game locations are
// written with "\" between folders; on Linux every "\" becomes "/" before the disk is touched; on
// Windows the path is used as it is.
std::string NativePath(const std::string& path);

}  // namespace host
