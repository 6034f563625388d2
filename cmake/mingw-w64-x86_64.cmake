# Cross-compiles the native Windows programs with Debian's mingw-w64 compilers. The posix thread
# model is the one whose C++ runtime has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRVX3_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GRVX3_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRVX3_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GRVX3_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRVX3_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine's 64-bit loader; Debian keeps it off the PATH.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
