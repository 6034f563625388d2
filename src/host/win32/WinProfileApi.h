#pragma once

#include <cstdint>
#include <string>

#include "host/ProfileApi.h"

namespace host {

// INI files on Windows: each call goes straight to kernel32's profile calls, the file named by
// its path exactly as given.
class WinProfileApi : public ProfileApi {
public:
    WinProfileApi() = default;

    std::uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& entry,
                                           const std::string& fallback, char* buffer,
                                           std::uint32_t size, const std::string& file) override;
    std::uint32_t GetPrivateProfileIntA(const std::string& section, const std::string& entry,
                                        std::int32_t fallback, const std::string& file) override;
    bool WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                    const std::string& value, const std::string& file) override;
};

}  // namespace host
