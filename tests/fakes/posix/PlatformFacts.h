#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

// What the tests expect of the Linux programs where the two platforms differ. The Windows tests
// get their own answers by the same names.

namespace fakes {

// Between folders in the paths the tests build: the platform's own separator, as a user's paths
// have it.
inline constexpr const char* kSeparator = "/";

// Whether the core makes Windows paths, "\" between folders.
inline constexpr bool kWindowsPaths = false;

// The pattern of the open dialog's "All files" row: every name.
inline constexpr const char* kAllFilesPattern = "*";

// Whether the core writes names into tags as the UTF-8 bytes of the file names, as Linux keeps
// them.
inline constexpr bool kUtf8Names = true;

// Whether a file's name can be given to another file while the file is open.
inline constexpr bool kRenamesOpenFiles = true;

// Whether a test can make symbolic links and FIFOs to hold a name, and the file-system layer's
// failures carry the system's errno values.
inline constexpr bool kLinksAndPipes = true;

// Makes a FIFO at `path`; true when it was made.
inline bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// The system's reason for a path that names no file, as the file-system layer reports it.
inline std::string NoSuchFileReason() {
    return std::strerror(ENOENT);
}

}  // namespace fakes
