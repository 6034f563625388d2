#pragma once

#include <string>
#include <string_view>

namespace host {

// The rules of the paths that both file-system back ends take and make.

// True when `path` holds a NUL byte. The system reads a path only up to that byte, so such a
// text would make it act on another file.
bool HoldsNulByte(std::string_view path);

// Throws the FileError of a path that holds a NUL byte; any other path passes.
void RefuseNulByte(const std::string& path);

}  // namespace host
