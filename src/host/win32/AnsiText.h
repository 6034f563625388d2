#pragma once

#include <optional>
#include <string>

namespace host {

// Bytes in the ANSI code page, the system's code page for programs in which the tool keeps its
// names, as the characters they stand for, NULs included, as the system's ANSI calls read them.
std::wstring WideFromAnsi(const std::string& bytes);

// `text` as bytes in the ANSI code page, or none when the code page has no byte for one of its
// characters. A character is never swapped for a look-alike ("\u0100" for "A"), which would name
// another file: reading the bytes back must give the very same characters.
std::optional<std::string> AnsiFromWide(const std::wstring& text);

// UTF-8 text in the ANSI code page, each character that the code page cannot carry as one "?",
// never as a look-alike, so that every character stays one character. Malformed UTF-8 gives "?"
// too.
std::string AnsiFromUtf8(const std::string& utf8);

// `text` as UTF-8, for a person to read where the ANSI code page falls short.
std::string Utf8FromWide(const std::wstring& text);

// The first of the program's command-line arguments, after its name, that the ANSI code page
// cannot carry, as UTF-8; empty text when there is none. The system hands the program each such
// argument with a look-alike or "?" in place of what it cannot carry.
std::string ArgumentOutsideAnsi();

}  // namespace host
