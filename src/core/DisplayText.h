#pragma once

#include <cstddef>
#include <string>

namespace core {

// The length in bytes of the well-formed UTF-8 character that begins at byte `at` of `bytes`
// (`at` < its size); 0 when none begins there.
std::size_t Utf8CharacterLength(const std::string& bytes, std::size_t at);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// Text as a person should see it: names are bytes in the single-byte code page, but taggers also
// write UTF-8, so valid UTF-8 is shown as it is and anything else is read as Windows-1252.
// Answers UTF-8.
std::string DecodeForDisplay(const std::string& bytes);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined map to the C1
// control of the same value, so every byte stays visible and distinct.
std::string Windows1252ToUtf8(const std::string& bytes);

// Appends the UTF-8 form of one code point to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace core
