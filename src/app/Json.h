#pragma once

#include <string>

namespace app {

// A JSON string literal in which every byte becomes the character with the same code point
// (U+0000 to U+00FF), so a script sees the stored bytes exactly, NUL padding included.
std::string JsonBytes(const std::string& bytes);

}  // namespace app
