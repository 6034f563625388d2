/*
 * Hands INI reads and writes to the system with every string as a non-null pointer, so the
 * system's null-argument forms, which list names or delete entries, cannot be reached from here.
 */
#include "host/win32/WinProfileApi.h"

#include <windows.h>

namespace host {

std::uint32_t WinProfileApi::GetPrivateProfileStringA(const std::string& section,
                                                      const std::string& entry,
                                                      const std::string& fallback, char* buffer,
                                                      std::uint32_t size, const std::string& file) {
    // The leading `::` matters: without it the method would call itself. The answer excludes the
    // terminating NUL, so a value cut to fit a `size` of 8 answers 7.
    return ::GetPrivateProfileStringA(section.c_str(), entry.c_str(), fallback.c_str(), buffer,
                                      size, file.c_str());
}

std::uint32_t WinProfileApi::GetPrivateProfileIntA(const std::string& section,
                                                   const std::string& entry, std::int32_t fallback,
                                                   const std::string& file) {
    // A negative number comes back wrapped to unsigned: a fallback of -1 is answered as
    // 4294967295.
    return ::GetPrivateProfileIntA(section.c_str(), entry.c_str(), fallback, file.c_str());
}

bool WinProfileApi::WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                               const std::string& value, const std::string& file) {
    // An empty `value` leaves the entry in place with nothing after its equals sign.
    return ::WritePrivateProfileStringA(section.c_str(), entry.c_str(), value.c_str(),
                                        file.c_str()) != FALSE;
}

}  // namespace host
