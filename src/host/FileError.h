#pragma once

#include <string>
#include <system_error>

namespace host {

// A failed file operation. what() names the operation and the path and ends with the system's
// reason, e.g. `Cannot copy "a.mp3" to "orbit.mus": No space left on device`; a failure that
// concerns no one path is told by its reason alone.
class FileError : public std::system_error {
public:
    FileError(std::error_code code, const std::string& operation)
        : std::system_error(code, operation) {}
    explicit FileError(std::error_code code) : std::system_error(code) {}
};

}  // namespace host
