#pragma once

#include <string>
#include <string_view>

namespace host {

// Windows names (registry keys and values, INI sections and entries, file names, the settings
// store's abbreviations) ignore the case of the ASCII letters A to Z only. These folds never ask
// the locale, so a Turkish or Latin-1 locale changes nothing, and every other byte, one of 0x80
// or above included, stays as it is.

// `text` with each ASCII letter in upper case.
std::string AsciiUpper(std::string text);

// `text` with each ASCII letter in lower case.
std::string AsciiLower(std::string text);

// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace host
