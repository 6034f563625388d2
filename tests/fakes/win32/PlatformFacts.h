#pragma once

#include <string>

#include "host/win32/WinError.h"

// What the tests expect of the Windows programs where the two platforms differ. The Linux tests
// get their own answers by the same names.

namespace fakes {

// Between folders in the paths the tests build: the platform's own separator, as a user's paths
// have it.
inline constexpr const char* kSeparator = "\\";

// Whether the core makes Windows paths, "\" between folders.
inline constexpr bool kWindowsPaths = true;

// The pattern of the open dialog's "All files" row: every name, with an extension or none.
inline constexpr const char* kAllFilesPattern = "*.*";

// Whether the core writes names into tags as the UTF-8 bytes of the file names; Windows hands
// them over in the ANSI code page.
inline constexpr bool kUtf8Names = false;

// Whether a file's name can be given to another file while the file is open: Windows may refuse
// that, as Wine does.
inline constexpr bool kRenamesOpenFiles = false;

// Whether a test can make symbolic links and FIFOs to hold a name, and the file-system layer's
// failures carry the system's errno values: a Windows program's carry Windows error codes, and
// Wine makes neither links nor FIFOs for it.
inline constexpr bool kLinksAndPipes = false;

// Windows has no FIFOs a program can make at a path.
inline bool MakeFifo(const std::string&) {
    return false;
}

// The system's reason for a path that names no file, as the file-system layer reports it.
inline std::string NoSuchFileReason() {
    return host::WindowsErrorText(2);  // ERROR_FILE_NOT_FOUND
}

}  // namespace fakes
