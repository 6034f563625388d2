#pragma once

#include <cstdint>
#include <string>

namespace host {

// The five registry calls that the settings store makes, in the shape of the Windows calls, so that
// a Windows build passes them straight to the system and Linux supplies a registry of its own.
// Every call answers 0 or a Windows error code.
class RegistryApi {
public:
    using Key = std::uintptr_t;  // a predefined root key value or an open key handle

    // The machine's root, under which the game's installer keeps its folder.
    static constexpr Key kLocalMachine = 0x80000002;

    static constexpr std::uint32_t kKeyQueryValue = 0x0001;
    static constexpr std::uint32_t kKeySetValue = 0x0002;
    static constexpr std::uint32_t kKeyCreateSubKey = 0x0004;

    static constexpr std::uint32_t kRegSz = 1;
    static constexpr std::uint32_t kRegBinary = 3;
    static constexpr std::uint32_t kRegDword = 4;

    static constexpr std::int32_t kErrorSuccess = 0;
    static constexpr std::int32_t kErrorFileNotFound = 2;
    static constexpr std::int32_t kErrorAccessDenied = 5;
    static constexpr std::int32_t kErrorInvalidHandle = 6;
    static constexpr std::int32_t kErrorMoreData = 234;

    virtual ~RegistryApi() = default;

    // Opens `subKey` below `root` with the access rights in `access`.
    virtual std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t options,
                                       std::uint32_t access, Key& result) = 0;

    // Copies the value's data into `data` when `*size` is large enough and sets `*size` to the
    // data's size; answers 234 with the needed size when it is not. `type` and `data` may be null.
    virtual std::int32_t RegQueryValueExA(Key key, const std::string& valueName,
                                          std::uint32_t* type, std::uint8_t* data,
                                          std::uint32_t* size) = 0;

    // Opens `subKey` below `root`, creating every missing key on the way.
    virtual std::int32_t RegCreateKeyExA(Key root, const std::string& subKey,
                                         const std::string& className, std::uint32_t options,
                                         std::uint32_t access, Key& result,
                                         std::uint32_t* disposition) = 0;

    virtual std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                        const std::uint8_t* data, std::uint32_t size) = 0;

    virtual std::int32_t RegCloseKey(Key key) = 0;
};

}  // namespace host
