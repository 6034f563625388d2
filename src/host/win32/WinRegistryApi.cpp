#include "host/win32/WinRegistryApi.h"

#include <windows.h>

#include <vector>

namespace host {

namespace {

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

}  // namespace

std::int32_t WinRegistryApi::RegOpenKeyExA(Key root, const std::string& subKey,
                                           std::uint32_t options, std::uint32_t access,
                                           Key& result) {
    HKEY opened = nullptr;
    const LONG answer = ::RegOpenKeyExA(ToHandle(root), subKey.c_str(), options, access, &opened);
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
    const LONG answer = ::RegCreateKeyExA(ToHandle(root), subKey.c_str(), 0, keyClass.data(),
                                          options, access, &security, &created,
                                          disposition != nullptr ? &systemDisposition : nullptr);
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
