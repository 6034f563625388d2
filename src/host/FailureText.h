#pragma once

#include <string>

namespace host {

// What failed, in the words every platform's back ends give it: the operation and its paths in
// double quotes. A FileError's what() follows the text with ": " and the system's reason, as in
// `Cannot copy "a.mp3" to "orbit.mus": No space left on device`.
std::string CannotOpen(const std::string& path);
std::string CannotRead(const std::string& path);
std::string CannotCopy(const std::string& source, const std::string& target);
std::string CannotWriteTo(const std::string& path);
std::string CannotReplace(const std::string& path);
std::string CannotDelete(const std::string& path);

// The whole text of a StartError: `Cannot start "program": ` and the system's reason.
std::string CannotStart(const std::string& program, const std::string& reason);

}  // namespace host
