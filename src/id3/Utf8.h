#pragma once

#include <cstddef>
#include <string>

namespace id3 {

// The length in bytes of the well-formed UTF-8 character that begins at byte `at` of `bytes`
// (`at` < its size); 0 when none begins there.
std::size_t Utf8CharacterLength(const std::string& bytes, std::size_t at);

// Appends the UTF-8 form of one code point to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace id3
