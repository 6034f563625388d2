#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/SettingsStore.h"
#include "host/win32/WinFileSearch.h"
#include "host/win32/WinProfileApi.h"
#include "host/win32/WinRegistryApi.h"

namespace fakes {

// The settings store over the Windows back ends: the system's registry, its INI calls and its
// file search. Registry values are put and read back through the system's calls, never through
// the store.
class NativeStoreFixture : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;
    using Key = host::RegistryApi::Key;

    ~NativeStoreFixture() override {
        // The shared parent stays: a test beside this one may be creating its own key below it,
        // which the system does one key at a time.
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeA(root, base.c_str());
        }
    }

    // The system's root for the store's number of it: 0x80000002 for HKEY_LOCAL_MACHINE, the
    // only other root the tests use being HKEY_CURRENT_USER.
    static HKEY Root(Key root) {
        return root == 0x80000002 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }

    // The exact bytes of a registry value, or nothing when it is missing.
    std::optional<Bytes> Stored(Key root, const std::string& key, const std::string& name,
                                std::uint32_t* type = nullptr) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &handle) != 0) {
            return std::nullopt;
        }
        DWORD storedType = 0;
        DWORD size = 0;
        std::optional<Bytes> bytes;
        if (::RegQueryValueExA(handle, name.c_str(), nullptr, &storedType, nullptr, &size) == 0) {
            bytes = Bytes(size);
            if (::RegQueryValueExA(handle, name.c_str(), nullptr, &storedType, bytes->data(),
                                   &size) != 0) {
                bytes.reset();
            }
        }
        ::RegCloseKey(handle);
        if (type != nullptr) {
            *type = storedType;
        }
        return bytes;
    }

    void PutRaw(Key root, const std::string& key, const std::string& name, std::uint32_t type,
                const Bytes& bytes) {
        HKEY handle = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(Root(root), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &handle, nullptr),
                  0);
        ASSERT_EQ(::RegSetValueExA(handle, name.c_str(), 0, type, bytes.data(),
                                   static_cast<DWORD>(bytes.size())),
                  0);
        ::RegCloseKey(handle);
    }

    bool KeyExists(Key root, const std::string& key) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &handle) != 0) {
            return false;
        }
        ::RegCloseKey(handle);
        return true;
    }

    // Windows keeps a file hidden by its attribute, whatever its name.
    static void Hide(const std::string& path) {
        ASSERT_NE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN), FALSE);
    }

    // A key path of this test's own, so that tests running side by side in one registry never
    // meet.
    static std::string OwnKeyPath() {
        std::random_device seed;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("Software\\GRVX3-tests\\") + test->name() + "-" +
               std::to_string(std::mt19937_64(seed())());
    }

    const std::string base = OwnKeyPath();
    ScratchFolder folder;
    host::WinRegistryApi registry;
    host::WinProfileApi profile;
    host::WinFileSearch search;
    host::SettingsStore store{registry, profile, search};
};

}  // namespace fakes
