#pragma once

#include <map>
#include <string>

#include "host/RegistryApi.h"
#include "host/posix/WinePrefixes.h"

namespace host {

// The tool's own registry with the user's Wine prefixes behind it: a value below
// HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT that the own registry lacks (its key or the value
// itself missing) is read from the prefixes, as a Windows program installed there wrote it.
// Only keys opened for reading reach the prefixes; every write goes to the own registry alone,
// and nothing is ever written into a prefix. An own text value that the prefixes' check refuses
// (a stored game folder that no longer holds the game) counts as missing, so that the prefixes
// are searched again; it stays stored until something else is written over it.
class PrefixFallbackRegistry : public RegistryApi {
public:
    PrefixFallbackRegistry(RegistryApi& own, WinePrefixes& prefixes)
        : m_own(own), m_prefixes(prefixes) {}

    std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t options,
                               std::uint32_t access, Key& result) override;
    std::int32_t RegQueryValueExA(Key key, const std::string& valueName, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) override;
    std::int32_t RegCreateKeyExA(Key root, const std::string& subKey, const std::string& className,
                                 std::uint32_t options, std::uint32_t access, Key& result,
                                 std::uint32_t* disposition) override;
    std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) override;
    std::int32_t RegCloseKey(Key key) override;

private:
    // A key opened for reading: the own registry's handle, 0 when only the prefixes may hold it.
    struct ReadKey {
        Key own;
        Key root;
        std::string subKey;
    };

    // Whether the own registry's value `valueName` of `opened` may serve, by the prefixes' check.
    bool OwnValueServes(const ReadKey& opened, const std::string& valueName);

    RegistryApi& m_own;
    WinePrefixes& m_prefixes;
    std::map<Key, ReadKey> m_reading;  // by the handle given out
    Key m_nextHandle = 0x40000000;
};

}  // namespace host
