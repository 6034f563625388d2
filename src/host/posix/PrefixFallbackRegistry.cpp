/*
 * Answers registry reads from the tool's own registry first and from the Wine prefixes second.
 * Opening a key for reading gives out a handle of this class's own, and m_reading remembers what
 * it stands for; the query, write and close calls look the handle up there and pass one they don't
 * find straight to the own registry. The own registry's handles must therefore never equal one
 * given out here. The prefixes are consulted only at the query, by root, subkey and value name.
 */
#include "host/posix/PrefixFallbackRegistry.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr RegistryApi::Key kClassesRoot = 0x80000000;
constexpr RegistryApi::Key kLocalMachine = RegistryApi::kLocalMachine;

// Any access bit besides query keeps the key in the own registry alone; an access of 0 passes too.
bool ReachesPrefixes(RegistryApi::Key root, std::uint32_t access) {
    return (root == kClassesRoot || root == kLocalMachine) &&
           (access & ~RegistryApi::kKeyQueryValue) == 0;
}

}  // namespace

std::int32_t PrefixFallbackRegistry::RegOpenKeyExA(Key root, const std::string& subKey,
                                                   std::uint32_t options, std::uint32_t access,
                                                   Key& result) {
    Key own = 0;
    const std::int32_t code = m_own.RegOpenKeyExA(root, subKey, options, access, own);
    if (!ReachesPrefixes(root, access)) {
        result = own;
        return code;
    }
    // Only a missing key may be looked for in the prefixes. Another failure is the caller's to
    // see, and `result` is then left untouched.
    if (code != 0 && code != kErrorFileNotFound) {
        return code;
    }
    // Whether a prefix holds the value is asked only when the value is read: a key that no
    // prefix holds then answers 2 there, as a missing key does here.
    result = m_nextHandle++;
    // An own handle of 0 marks a key the own registry lacks, so nothing is asked of it or closed
    // there later.
    m_reading[result] = {code == 0 ? own : 0, root, subKey};
    return kErrorSuccess;
}

std::int32_t PrefixFallbackRegistry::RegQueryValueExA(Key key, const std::string& valueName,
                                                      std::uint32_t* type, std::uint8_t* data,
                                                      std::uint32_t* size) {
    const auto reading = m_reading.find(key);
    if (reading == m_reading.end()) {
        return m_own.RegQueryValueExA(key, valueName, type, data, size);
    }
    const ReadKey& opened = reading->second;
    // A value missing from the own registry also passes this check; the query then returns
    // kErrorFileNotFound and control falls through to the prefixes. Every other code, a too small
    // buffer included, is the final answer, so that the size and the data of one value never come
    // from two sources.
    if (opened.own != 0 && OwnValueServes(opened, valueName)) {
        const std::int32_t code = m_own.RegQueryValueExA(opened.own, valueName, type, data, size);
        if (code != kErrorFileNotFound) {
            return code;
        }
    }
    const std::optional<WineRegistryValue> value =
        m_prefixes.Read(static_cast<std::uint32_t>(opened.root), opened.subKey, valueName);
    if (!value) {
        return kErrorFileNotFound;
    }
    std::string bytes = value->Data;
    // Text reaches the caller as the ANSI calls give it, with its terminating NUL.
    if (value->Type == kRegSz || value->Type == 2 || value->Type == 7) {
        bytes.push_back('\0');
    }
    if (type != nullptr) {
        *type = value->Type;
    }
    // Without a size the room in `data` is unknown, so only a call that asks for no data can
    // succeed.
    if (size == nullptr) {
        return data == nullptr ? kErrorSuccess : kErrorInvalidHandle;
    }
    const auto needed = static_cast<std::uint32_t>(bytes.size());
    if (data == nullptr) {
        *size = needed;
        return kErrorSuccess;
    }
    // The size includes the NUL: the text "C:\Game" needs 8 bytes. A caller offering 7 gets
    // kErrorMoreData with 8 in `size` and no data copied, and can call again with enough room.
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    *size = needed;
    return kErrorSuccess;
}

// Reads the value twice, first for its type and size, then for its text, which the prefixes judge.
bool PrefixFallbackRegistry::OwnValueServes(const ReadKey& opened, const std::string& valueName) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // What cannot be read as text here is answered by the own registry itself, as it stands.
    if (m_own.RegQueryValueExA(opened.own, valueName, &type, nullptr, &size) != kErrorSuccess ||
        type != kRegSz) {
        return true;
    }
    std::string text(size, '\0');
    if (m_own.RegQueryValueExA(opened.own, valueName, &type,
                               reinterpret_cast<std::uint8_t*>(text.data()),
                               &size) != kErrorSuccess) {
        return true;
    }
    // Cuts at the first NUL, as the stored size usually counts it: "D:\G" stored in 5 bytes is
    // checked as 4 characters. Without a NUL, find gives npos and the size decides.
    text.resize(std::min<std::size_t>(size, text.find('\0')));
    return m_prefixes.Serves(opened.subKey, valueName, text);
}

// The handle comes from the own registry and is not entered in m_reading, so reads through it
// never reach the prefixes.
std::int32_t PrefixFallbackRegistry::RegCreateKeyExA(Key root, const std::string& subKey,
                                                     const std::string& className,
                                                     std::uint32_t options, std::uint32_t access,
                                                     Key& result, std::uint32_t* disposition) {
    return m_own.RegCreateKeyExA(root, subKey, className, options, access, result, disposition);
}

std::int32_t PrefixFallbackRegistry::RegSetValueExA(Key key, const std::string& valueName,
                                                    std::uint32_t type, const std::uint8_t* data,
                                                    std::uint32_t size) {
    const auto reading = m_reading.find(key);
    if (reading != m_reading.end()) {
        // Opened for reading only: the own registry refuses such a write the same way.
        return reading->second.own != 0
                   ? m_own.RegSetValueExA(reading->second.own, valueName, type, data, size)
                   : kErrorAccessDenied;
    }
    return m_own.RegSetValueExA(key, valueName, type, data, size);
}

std::int32_t PrefixFallbackRegistry::RegCloseKey(Key key) {
    const auto reading = m_reading.find(key);
    if (reading == m_reading.end()) {
        return m_own.RegCloseKey(key);
    }
    // Copied before the erase, which destroys the entry `reading` points to.
    const Key own = reading->second.own;
    m_reading.erase(reading);
    return own != 0 ? m_own.RegCloseKey(own) : kErrorSuccess;
}

}  // namespace host
