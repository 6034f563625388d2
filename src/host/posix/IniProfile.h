#pragma once

#include <cstdint>
#include <string>

#include "host/ProfileApi.h"

namespace host {

// INI files read and written with the behaviour of the Windows profile calls: sections "[name]"
// and entries "name=value" are found without regard to ASCII letter case, and a write changes only
// the one line it concerns, leaving every other byte of the file as it was. A file is named as the
// Windows profile calls name it, so "\" separates its folders as "/" does (NativePath).
class IniProfile : public ProfileApi {
public:
    IniProfile() = default;

    std::uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& entry,
                                           const std::string& fallback, char* buffer,
                                           std::uint32_t size, const std::string& file) override;

    std::uint32_t GetPrivateProfileIntA(const std::string& section, const std::string& entry,
                                        std::int32_t fallback, const std::string& file) override;

    bool WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                    const std::string& value, const std::string& file) override;
};

}  // namespace host
