#pragma once

#include <cstdint>
#include <string>

namespace host {

// The three INI-file calls that the settings store makes, in the shape of the Windows profile
// calls. Sections and entries are found without regard to letter case.
class ProfileApi {
public:
    virtual ~ProfileApi() = default;

    // Copies the entry's text, or `fallback` when it is missing, into `buffer` (at most size - 1
    // characters, then a NUL) and answers the number of characters copied.
    virtual std::uint32_t GetPrivateProfileStringA(const std::string& section,
                                                   const std::string& entry,
                                                   const std::string& fallback, char* buffer,
                                                   std::uint32_t size, const std::string& file) = 0;

    // The entry's leading decimal number, or `fallback` when it is missing.
    virtual std::uint32_t GetPrivateProfileIntA(const std::string& section,
                                                const std::string& entry, std::int32_t fallback,
                                                const std::string& file) = 0;

    // Creates the section and entry where missing and replaces an existing entry; the rest of the
    // file stays byte for byte. Answers false when nothing could be written.
    virtual bool WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                            const std::string& value, const std::string& file) = 0;
};

}  // namespace host
