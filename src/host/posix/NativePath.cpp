/*
 * Swaps separators byte for byte in a copy: "a\b.ini" gives "a/b.ini".
 */
#include "host/posix/NativePath.h"

#include <algorithm>

namespace host {

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace host
