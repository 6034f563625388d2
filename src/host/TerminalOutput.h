#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace host {

// How the tool's text reaches a person at a terminal, or the file or pipe that stands in for one.
// Each back end writes for its platform's terminal, the Windows console or a terminal of this
// system.

// Writes `bytes` to `stream`, standard output or standard error, so that a person reads them as
// the tool means them. Where the stream is a Windows console, which would read bytes in its own
// code page, the text goes to it as characters (ConsoleCharacters); to a file, a pipe or a
// terminal of this system the bytes go unchanged.
void WriteOutput(std::FILE* stream, const std::string& bytes);

// Whether the file descriptor `fd` is a terminal (a console on Windows) rather than a file or a
// pipe.
bool IsTerminal(int fd);

// Writes up to `size` of `bytes` to the file descriptor `fd` in one call of the system's, and
// answers how many it took; 0 or less when it took none.
long WriteSome(int fd, const char* bytes, std::size_t size);

}  // namespace host
