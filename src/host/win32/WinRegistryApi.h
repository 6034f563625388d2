#pragma once

#include <cstdint>
#include <string>

#include "host/RegistryApi.h"

namespace host {

// The registry of the Windows build: each call goes straight to advapi32 with the arguments the
// store gives, and its answer comes back unchanged. A key is the system's key handle; the root
// values the store names (0x80000000 and up) are the system's predefined keys. The game's own key
// (kInstallKey under HKLM) and the keys below it are opened in the 32-bit view, where the game's
// installer keeps them, in the 64-bit build too.
class WinRegistryApi : public RegistryApi {
public:
    WinRegistryApi() = default;

    std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t options,
                               std::uint32_t access, Key& result) override;
    std::int32_t RegQueryValueExA(Key key, const std::string& valueName, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) override;
    // The key is created with default security and a handle that no started program inherits.
    std::int32_t RegCreateKeyExA(Key root, const std::string& subKey, const std::string& className,
                                 std::uint32_t options, std::uint32_t access, Key& result,
                                 std::uint32_t* disposition) override;
    std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) override;
    std::int32_t RegCloseKey(Key key) override;
};

}  // namespace host
