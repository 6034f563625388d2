#include "host/win32/WinRegistryApi.h"

#include <windows.h>

#include <vector>

#include "host/AsciiCase.h"
#include "host/GameLocation.h"

namespace host {

namespace {

constexpr RegistryApi::Key kLocalMachine = RegistryApi::kLocalMachine;

// The store names a root by its 32-bit value; the system's own predefined keys are those values
// widened with their sign, and a 64-bit build must hand them over in that form.
HKEY ToHandle(RegistryApi::Key key) {
    if (key >= 0x80000000u && key <= 0xFFFFFFFFu) {
        return reinterpret_cast<HKEY>(
            static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(key))));
    }
    return reinterpret_cast<HKEY>(key);
}

RegistryApi::Key FromHandle(HKEY key) {
    return reinterpret_cast<RegistryApi::Key>(key);
}

// The game's 32-bit installer writes its key in the 32-bit view of the machine's software keys,
// which a 64-bit program sees only when it asks for that view; a 32-bit program sees it anyway,
// so the same access serves both builds. Every other key keeps the view the build sees by default.
// Keys opened below an open key keep that key's view, so only a path from the root is looked at.
std::uint32_t WithView(RegistryApi::Key root, const std::string& subKey, std::uint32_t access) {
    const std::string gameKey = kInstallKey;
    const bool underGameKey = EqualsIgnoringAsciiCase(subKey.substr(0, gameKey.size()), gameKey) &&
                              (subKey.size() == gameKey.size() || subKey[gameKey.size()] == '\\');
    return root == kLocalMachine && underGameKey ? access | KEY_WOW64_32KEY : access;
}

}  // namespace

std::int32_t WinRegistryApi::RegOpenKeyExA(Key root, const std::string& subKey,
                                           std::uint32_t options, std::uint32_t access,
                                           Key& result) {
    HKEY opened = nullptr;
    const LONG answer = ::RegOpenKeyExA(ToHandle(root), subKey.c_str(), options,
                                        WithView(root, subKey, access), &opened);
    if (answer == ERROR_SUCCESS) {
        result = FromHandle(opened);
    }
    return answer;
}

std::int32_t WinRegistryApi::RegQueryValueExA(Key key, const std::string& valueName,
                                              std::uint32_t* type, std::uint8_t* data,
                                              std::uint32_t* size) {
    // The system writes the type and size through pointers of its own width; each starts as the
    // caller's value, so that whatever the call leaves alone comes back unchanged.
    DWORD systemType = type != nullptr ? *type : 0;
    DWORD systemSize = size != nullptr ? *size : 0;
    const LONG answer = ::RegQueryValueExA(ToHandle(key), valueName.c_str(), nullptr,
                                           type != nullptr ? &systemType : nullptr, data,
                                           size != nullptr ? &systemSize : nullptr);
    if (type != nullptr) {
        *type = systemType;
    }
    if (size != nullptr) {
        *size = systemSize;
    }
    return answer;
}

std::int32_t WinRegistryApi::RegCreateKeyExA(Key root, const std::string& subKey,
                                             const std::string& className, std::uint32_t options,
                                             std::uint32_t access, Key& result,
                                             std::uint32_t* disposition) {
    // A record of all zeros: no security descriptor of our own, and not inheritable.
    SECURITY_ATTRIBUTES security{};
    // The system takes the class through a pointer to writable text, though it only reads it.
    std::vector<char> keyClass(className.begin(), className.end());
    keyClass.push_back('\0');
    HKEY created = nullptr;
    DWORD systemDisposition = disposition != nullptr ? *disposition : 0;
    const LONG answer = ::RegCreateKeyExA(
        ToHandle(root), subKey.c_str(), 0, keyClass.data(), options, WithView(root, subKey, access),
        &security, &created, disposition != nullptr ? &systemDisposition : nullptr);
    if (disposition != nullptr) {
        *disposition = systemDisposition;
    }
    if (answer == ERROR_SUCCESS) {
        result = FromHandle(created);
    }
    return answer;
}

std::int32_t WinRegistryApi::RegSetValueExA(Key key, const std::string& valueName,
                                            std::uint32_t type, const std::uint8_t* data,
                                            std::uint32_t size) {
    return ::RegSetValueExA(ToHandle(key), valueName.c_str(), 0, type, data, size);
}

std::int32_t WinRegistryApi::RegCloseKey(Key key) {
    return ::RegCloseKey(ToHandle(key));
}

}  // namespace host
