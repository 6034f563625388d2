#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/SettingsStore.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/SqliteRegistry.h"

namespace fakes {

// The settings store over the Linux back ends: a registry database of the test's own, our INI
// layer and our file search. Registry values are put and read back through the database, never
// through the store.
class NativeStoreFixture : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;
    using Key = host::RegistryApi::Key;

    // The exact bytes of a registry value, or nothing when it is missing.
    std::optional<Bytes> Stored(Key root, const std::string& key, const std::string& name,
                                std::uint32_t* type = nullptr) {
        Key handle = 0;
        if (registry.RegOpenKeyExA(root, key, 0, 1, handle) != 0) {
            return std::nullopt;
        }
        std::uint32_t size = 0;
        std::optional<Bytes> bytes;
        if (registry.RegQueryValueExA(handle, name, type, nullptr, &size) == 0) {
            bytes = Bytes(size);
            if (registry.RegQueryValueExA(handle, name, type, bytes->data(), &size) != 0) {
                bytes.reset();
            }
        }
        registry.RegCloseKey(handle);
        return bytes;
    }

    void PutRaw(Key root, const std::string& key, const std::string& name, std::uint32_t type,
                const Bytes& bytes) {
        Key handle = 0;
        ASSERT_EQ(registry.RegCreateKeyExA(root, key, "", 0, 6, handle, nullptr), 0);
        ASSERT_EQ(registry.RegSetValueExA(handle, name, type, bytes.data(),
                                          static_cast<std::uint32_t>(bytes.size())),
                  0);
        registry.RegCloseKey(handle);
    }

    bool KeyExists(Key root, const std::string& key) {
        Key handle = 0;
        if (registry.RegOpenKeyExA(root, key, 0, 1, handle) != 0) {
            return false;
        }
        registry.RegCloseKey(handle);
        return true;
    }

    // A name that starts with "." is what hides a file on Linux.
    static void Hide(const std::string&) {}

    // The test's keys lie below this path; the database is the test's own, so they meet no
    // other test's.
    const std::string base = "Software\\GRVX3-tests\\Own";
    ScratchFolder folder;
    host::SqliteRegistry registry{folder.In("store/registry.db")};
    host::IniProfile profile;
    host::PosixFileSearch search;
    host::SettingsStore store{registry, profile, search};
};

}  // namespace fakes
