/*
 * Swaps separators in a copy of the text outside Windows; drive letters and letter case pass
 * through unchanged.
 */
#include "host/NativePath.h"

#include <algorithm>

namespace host {

std::string NativePath(const std::string& path) {
#ifdef _WIN32
    return path;  // Windows reads "\" itself
#else
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
#endif
}

}  // namespace host
