#include "host/TerminalOutput.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {

// A terminal here reads the bytes in the locale's encoding, UTF-8 on every system the tool
// supports, so they go out as they are.
void WriteOutput(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

bool IsTerminal(int fd) {
    return ::isatty(fd) != 0;
}

long WriteSome(int fd, const char* bytes, std::size_t size) {
    return static_cast<long>(::write(fd, bytes, size));
}

}  // namespace host
