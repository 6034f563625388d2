#pragma once

#include <string>
#include <system_error>
#include <type_traits>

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
std::string CannotLock(const std::string& path);
// Names a path that holds a NUL byte by the part before it, which is all a person can be shown.
std::string CannotUsePath(const std::string& path);

// The reason given for a file that another program holds open so that it cannot be read,
// replaced or removed, where the system's own words would not say which file or why.
inline constexpr const char* kFileInUseReason =
    "The file is in use by another program (for example the game or a preview)";

// The whole text of a StartError: `Cannot start "program": ` and the system's reason.
std::string CannotStart(const std::string& program, const std::string& reason);
// A start that failed at its working folder: `Cannot start "program" in "folder": ` and the
// reason.
std::string CannotStartIn(const std::string& program, const std::string& folder,
                          const std::string& reason);

// The failures that the file-system layer finds itself, beside those the system reports. Their
// codes are of FileFaultCategory(), whose messages are the reasons below, the same on every
// platform.
enum class FileFault {
    // A path holds a NUL byte: the system would read it only up to that byte and so act on
    // another file.
    PathHoldsNul = 1,
    // A copy's source gave fewer bytes than it held when the copy began, or its length changed.
    ChangedWhileCopied,
    // Another run of the tool holds the lock of the game's music folder.
    AnotherChangeRunning,
    // The lock file's name holds a link, a folder, a pipe or another thing that is no ordinary
    // file. It is left alone, so only the user can clear the way.
    LockNotOrdinaryFile,
};

const std::error_category& FileFaultCategory();

// Lets a FileFault stand where an error code is asked for, e.g. `failure.code() == fault`.
std::error_code make_error_code(FileFault fault);

}  // namespace host

template <>
struct std::is_error_code_enum<host::FileFault> : std::true_type {};
