#pragma once

// The file system of the platform the tool is built for.
#ifdef _WIN32
#include "host/WinFileSystem.h"
#else
#include "host/PosixFileSystem.h"
#endif

namespace host {

#ifdef _WIN32
using NativeFileSystem = WinFileSystem;
#else
using NativeFileSystem = PosixFileSystem;
#endif

}  // namespace host
