#pragma once

#include <string>

namespace host {

// The path as Linux spells it. The soundtrack settings and game locations are written with "\"
// between folders; every "\" becomes "/" before the disk is touched.
std::string NativePath(const std::string& path);

}  // namespace host
