#pragma once

#include <string>

namespace host {

// The characters a console shows for the bytes the tool writes. The tool's display text is UTF-8,
// while the names Windows hands it (its arguments, the paths of the ANSI calls) and the system's
// own messages are in the ANSI code page; a line may hold either. So each line, with its "\n",
// that is well-formed UTF-8 is read as UTF-8, and any other line is read in `ansiCodePage`.
std::wstring ConsoleCharacters(const std::string& bytes, unsigned ansiCodePage);

}  // namespace host
