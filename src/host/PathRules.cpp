#include "host/PathRules.h"

#include "host/FailureText.h"
#include "host/FileSystem.h"

namespace host {

bool HoldsNulByte(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

void RefuseNulByte(const std::string& path) {
    if (HoldsNulByte(path)) {
        throw FileError(FileFault::PathHoldsNul, CannotUsePath(path));
    }
}

}  // namespace host
