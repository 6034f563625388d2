#include <cstdio>
#include <string>

#include "host/NativeHost.h"

namespace host {

// A terminal here reads the bytes in the locale's encoding, UTF-8 on every system the tool
// supports, so they go out as they are.
void WriteOutput(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace host
