#pragma once

#include <string>

#include "id3/Utf8.h"

namespace core {

// The UTF-8 steps are the tag reader's, which decodes a tag's UTF-16 and UTF-8 text with them.
using id3::AppendUtf8;
using id3::Utf8CharacterLength;

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// Text as a person should see it: names are bytes in the single-byte code page, but taggers also
// write UTF-8, so valid UTF-8 is shown as it is and anything else is read as Windows-1252.
// Answers UTF-8.
std::string DecodeForDisplay(const std::string& bytes);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined map to the C1
// control of the same value, so every byte stays visible and distinct.
std::string Windows1252ToUtf8(const std::string& bytes);

}  // namespace core
