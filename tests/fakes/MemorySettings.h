#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeRegistryApi.h"
#include "host/AsciiCase.h"
#include "host/RegistryApi.h"
#include "host/SettingsStore.h"

namespace fakes {

// The predefined roots as the settings store names them.
inline constexpr host::RegistryApi::Key kCurrentUserRoot = 0x80000001;
inline constexpr host::RegistryApi::Key kLocalMachineRoot = 0x80000002;

// A registry held in memory with the Windows calls' answers: a missing key or value answers 2, a
// small buffer 234 with the size needed, a write through a key opened for reading only 5. Key
// paths are compared without regard to letter case, as Windows compares them.
class MemoryRegistryApi : public host::RegistryApi {
public:
    // From now on every write below `root` answers 5, as Windows answers a standard user below
    // HKEY_LOCAL_MACHINE: creating a key, opening one for writing and setting a value.
    void RefuseWritesBelow(Key root) { m_refusedRoots.insert(root); }

    std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t,
                               std::uint32_t access, Key& result) override {
        const std::string path = PathOf(root, subKey);
        if (m_keys.count(path) == 0) {
            return kErrorFileNotFound;
        }
        if ((access & (kKeySetValue | kKeyCreateSubKey)) != 0 && m_refusedRoots.count(root) > 0) {
            return kErrorAccessDenied;
        }
        result = Open(path, access);
        return kErrorSuccess;
    }

    std::int32_t RegQueryValueExA(Key key, const std::string& valueName, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) override {
        const auto handle = m_handles.find(key);
        if (handle == m_handles.end()) {
            return kErrorInvalidHandle;
        }
        const auto& values = m_keys[handle->second.first];
        const auto value = values.find(host::AsciiLower(valueName));
        if (value == values.end()) {
            return kErrorFileNotFound;
        }
        const auto& [valueType, bytes] = value->second;
        if (type != nullptr) {
            *type = valueType;
        }
        const std::uint32_t available = size != nullptr ? *size : 0;
        if (size != nullptr) {
            *size = static_cast<std::uint32_t>(bytes.size());
        }
        if (data == nullptr) {
            return kErrorSuccess;
        }
        if (available < bytes.size()) {
            return kErrorMoreData;
        }
        std::copy(bytes.begin(), bytes.end(), data);
        return kErrorSuccess;
    }

    std::int32_t RegCreateKeyExA(Key root, const std::string& subKey, const std::string&,
                                 std::uint32_t, std::uint32_t access, Key& result,
                                 std::uint32_t*) override {
        if (m_refusedRoots.count(root) > 0) {
            return kErrorAccessDenied;
        }
        // Every key on the way is made, as the system makes them.
        std::string path = PathOf(root, "");
        m_keys[path];
        std::size_t start = 0;
        while (start <= subKey.size()) {
            const std::size_t end = std::min(subKey.find('\\', start), subKey.size());
            path += "\\" + host::AsciiLower(subKey.substr(start, end - start));
            m_keys[path];
            start = end + 1;
        }
        result = Open(PathOf(root, subKey), access);
        return kErrorSuccess;
    }

    std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) override {
        const auto handle = m_handles.find(key);
        if (handle == m_handles.end()) {
            return kErrorInvalidHandle;
        }
        if ((handle->second.second & kKeySetValue) == 0 || Refused(handle->second.first)) {
            return kErrorAccessDenied;
        }
        m_keys[handle->second.first][host::AsciiLower(valueName)] = {
            type, std::vector<std::uint8_t>(data, data + size)};
        return kErrorSuccess;
    }

    std::int32_t RegCloseKey(Key key) override {
        return m_handles.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
    }

private:
    static std::string PathOf(Key root, const std::string& subKey) {
        return std::to_string(root) + (subKey.empty() ? "" : "\\" + host::AsciiLower(subKey));
    }

    // Whether the key at `path` lies below a root whose writes are refused.
    bool Refused(const std::string& path) const {
        for (const Key root : m_refusedRoots) {
            const std::string prefix = PathOf(root, "");
            if (path.compare(0, prefix.size(), prefix) == 0 &&
                (path.size() == prefix.size() || path[prefix.size()] == '\\')) {
                return true;
            }
        }
        return false;
    }

    Key Open(const std::string& path, std::uint32_t access) {
        const Key handle = m_nextHandle++;
        m_handles[handle] = {path, access};
        return handle;
    }

    std::map<std::string,
             std::map<std::string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>>
        m_keys;
    std::map<Key, std::pair<std::string, std::uint32_t>> m_handles;
    Key m_nextHandle = 0x1000;
    std::set<Key> m_refusedRoots;
};

// A settings store over the memory registry, for a test that makes the registry refuse writes;
// it answers as the store on Windows answers.
class MemorySettings {
public:
    MemorySettings() = default;
    MemorySettings(const MemorySettings&) = delete;
    MemorySettings& operator=(const MemorySettings&) = delete;

    MemoryRegistryApi& Registry() { return m_registry; }
    host::SettingsStore& Store() { return m_store; }

private:
    MemoryRegistryApi m_registry;
    RecordingProfileApi m_profile;
    FakeFileSearch m_search;
    host::SettingsStore m_store{m_registry, m_profile, m_search};
};

}  // namespace fakes
