// The system's registry refusing the store: a key whose access list keeps the store out, and a
// key opened for reading only.
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/NativeStoreFixture.h"
#include "host/SettingsStore.h"

namespace {

using host::SettingValue;
using Bytes = std::vector<std::uint8_t>;
using Key = host::RegistryApi::Key;
using WinRegistryApiTest = fakes::NativeStoreFixture;

constexpr Key kHkcu = 0x80000001;

// "old" as the registry keeps text, with its NUL.
const Bytes kOld = {'o', 'l', 'd', '\0'};

// Sets a key's access list from its text form, as "D:(A;;KA;;;WD)".
void SetAccessList(const std::string& key, const char* accessList) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_NE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(accessList, SDDL_REVISION_1,
                                                                     &descriptor, nullptr),
              FALSE);
    HKEY handle = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, WRITE_DAC, &handle), 0);
    EXPECT_EQ(::RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor), 0);
    ::RegCloseKey(handle);
    ::LocalFree(descriptor);
}

TEST_F(WinRegistryApiTest, AKeyThatRefusesTheRightsTheStoreAsksForAnswers5) {
    const std::string key = base + "\\Locked";
    ASSERT_EQ(store.WriteSetting("HKCU", key, "Kept", "S", SettingValue(std::string("old"))), 0);
    // Everyone is refused reading and setting values, the key's owner too.
    SetAccessList(key, "D:(D;;0x3;;;WD)(A;;KA;;;WD)");

    const SettingValue fallback(std::string("dflt"));
    SettingValue result;
    const std::int32_t read = store.ReadSetting("HKCU", key, "Kept", "S", fallback, result);
    const std::int32_t write =
        store.WriteSetting("HKCU", key, "Kept", "S", SettingValue(std::string("new")));
    SetAccessList(key, "D:(A;;KA;;;WD)");

    EXPECT_EQ(read, 5);
    EXPECT_EQ(result, fallback);
    EXPECT_EQ(write, 5);
    EXPECT_EQ(Stored(kHkcu, key, "Kept"), kOld);
}

TEST_F(WinRegistryApiTest, AKeyOpenedForReadingRefusesAWriteWith5) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Kept", "S", SettingValue(std::string("old"))), 0);
    Key handle = 0;
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, base, 0, host::RegistryApi::kKeyQueryValue, handle), 0);
    const Bytes data = {'n', 'e', 'w', '\0'};
    EXPECT_EQ(registry.RegSetValueExA(handle, "Kept", 1, data.data(), 4), 5);
    EXPECT_EQ(registry.RegCloseKey(handle), 0);
    EXPECT_EQ(Stored(kHkcu, base, "Kept"), kOld);
}

}  // namespace
