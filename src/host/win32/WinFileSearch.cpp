#include "host/win32/WinFileSearch.h"

#include <windows.h>

namespace host {

namespace {

// Read-only and archive files are ordinary; so are the attributes that only say how a plain file
// is kept (compressed, temporary, not indexed and the like).
constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsOrdinary(const WIN32_FIND_DATAA& found) {
    return (found.dwFileAttributes & kNotOrdinary) == 0;
}

// While it lives, a drive without a disk answers the search with an error instead of asking the
// user to insert one.
class NoCriticalErrorBox {
public:
    NoCriticalErrorBox() {
        m_changed = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX,
                                         &m_previous) != FALSE;
    }
    NoCriticalErrorBox(const NoCriticalErrorBox&) = delete;
    NoCriticalErrorBox& operator=(const NoCriticalErrorBox&) = delete;
    ~NoCriticalErrorBox() {
        if (m_changed) {
            ::SetThreadErrorMode(m_previous, nullptr);
        }
    }

private:
    DWORD m_previous = 0;
    bool m_changed = false;
};

}  // namespace

bool WinFileSearch::FindOrdinaryFile(const std::string& pattern) {
    const NoCriticalErrorBox quiet;
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ordinary = IsOrdinary(found);
    while (!ordinary && ::FindNextFileA(search, &found) != FALSE) {
        ordinary = IsOrdinary(found);
    }
    ::FindClose(search);
    return ordinary;
}

}  // namespace host
