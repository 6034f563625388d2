#include "host/posix/PrefixFallbackRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/ScratchFolder.h"
#include "fakes/WinePrefixFolder.h"
#include "host/GameLocation.h"
#include "host/SettingsStore.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/SqliteRegistry.h"

namespace {

using fakes::ScratchFolder;
using fakes::WinePrefixFolder;

// The settings store as the Linux programs have it: the own registry database with a home's
// prefixes behind it, the game's entry accepted where its folder holds the game.
class PrefixFallbackTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so `prefixes` exists before the prefix is written to
    // disk. Four backslashes in a literal make two in the registry text, where they stand for one
    // in the key.
    PrefixFallbackTest() {
        WinePrefixFolder::Make(
            prefix,
            WinePrefixFolder::GameEntry("C:\\Games\\GRVX3") +
                "[Software\\\\Classes\\\\Applications\\\\play.exe\\\\shell\\\\open\\\\"
                "command] 1700000000\n@=\"player \\\"%1\\\"\"\n\n"
                "[Software\\\\Classes\\\\Applications\\\\winamp.exe\\\\shell\\\\open\\\\"
                "command] 1700000000\n@=\"\\\"C:\\\\Program Files\\\\Winamp\\\\winamp.exe\\\" "
                "\\\"%1\\\"\"\n");
        WinePrefixFolder::PutGame(gameFolder);
    }

    host::SettingValue Read(const std::string& location, const std::string& key,
                            const std::string& name, std::int32_t& code) {
        host::SettingValue result;
        // The empty string is the default handed in for a missing value, so a failed read gives
        // empty text beside its error code.
        code = store.ReadSetting(location, key, name, "S", std::string(), result);
        return result;
    }

    // Declaration order matters: each path is built from one above it, and the registries and the
    // store are built from members declared before them.
    ScratchFolder scratch;
    const std::string home = scratch.In("home");
    const std::string prefix = home + "/.wine";
    const std::string gameFolder = prefix + "/drive_c/Games/GRVX3";
    host::SqliteRegistry own{scratch.In("settings.db")};
    host::WinePrefixes prefixes{
        home, "", [](const std::string& key, const std::string& name, const std::string& value) {
            return host::ServesFromElsewhere(
                [](const std::string& folder) {
                    // A folder counts as holding the game when this one file is in it.
                    return ScratchFolder::Exists(folder + "/vantor3.exe");
                },
                key, name, value);
        }};
    host::PrefixFallbackRegistry registry{own, prefixes};
    host::IniProfile profile;
    host::PosixFileSearch search;
    host::SettingsStore store{registry, profile, search};
};

TEST_F(PrefixFallbackTest, AMachineValueTheOwnStoreLacksIsReadFromThePrefix) {
    std::string folder;
    EXPECT_EQ(host::ReadInstallPath(store, folder), 0);
    EXPECT_EQ(folder, gameFolder);
    EXPECT_EQ(prefixes.PrefixOf(folder).Folder, prefix);

    // A registered program's command line starts it from the prefix.
    std::int32_t code = -1;
    EXPECT_EQ(
        Read("HKCR", "Applications\\winamp.exe\\shell\\open\\command", "", code),
        host::SettingValue("\"" + prefix + "/drive_c/Program Files/Winamp/winamp.exe\" \"%1\""));
    EXPECT_EQ(code, 0);
    // This command names no drive path, so it comes back unchanged.
    EXPECT_EQ(Read("HKCR", "Applications\\play.exe\\shell\\open\\command", "", code),
              host::SettingValue(std::string("player \"%1\"")));
    EXPECT_EQ(code, 0);
    // The user's own keys are never looked for in a prefix, nor a value no prefix holds.
    EXPECT_EQ(Read("HKCU", host::kInstallKey, host::kInstallValueName, code),
              host::SettingValue(std::string()));
    EXPECT_EQ(code, host::RegistryApi::kErrorFileNotFound);
    EXPECT_EQ(Read("HKLM", host::kInstallKey, "Other", code), host::SettingValue(std::string()));
    EXPECT_EQ(code, host::RegistryApi::kErrorFileNotFound);
}

TEST_F(PrefixFallbackTest, TheOwnStoreWinsAndWritesNeverReachAPrefix) {
    // `picked` lies outside `home`, so saving it must leave this snapshot of the prefix as it is.
    const auto before = ScratchFolder::Tree(home);
    const std::string picked = scratch.In("picked");
    WinePrefixFolder::PutGame(picked);
    // The key alone in the own store: its missing value still comes from the prefix.
    ASSERT_EQ(store.WriteSetting("HKLM", host::kInstallKey, "Other", "S", std::string("x")), 0);
    std::string folder;
    EXPECT_EQ(host::ReadInstallPath(store, folder), 0);
    EXPECT_EQ(folder, gameFolder);

    ASSERT_EQ(host::SaveInstallPath(store, picked), 0);
    EXPECT_EQ(host::ReadInstallPath(store, folder), 0);
    EXPECT_EQ(folder, picked);
    EXPECT_EQ(ScratchFolder::Tree(home), before);
}

TEST_F(PrefixFallbackTest, AStoredFolderThatNoLongerHoldsTheGameGivesWayToThePrefixes) {
    const std::string moved = scratch.In("moved");
    WinePrefixFolder::PutGame(moved);
    ASSERT_EQ(host::SaveInstallPath(store, moved), 0);
    std::filesystem::remove_all(moved);

    // The prefix's install is found again; the stale entry stays as it was until a save.
    std::string folder;
    EXPECT_EQ(host::ReadInstallPath(store, folder), 0);
    EXPECT_EQ(folder, gameFolder);
    std::int32_t code = -1;
    EXPECT_EQ(Read("HKLM", host::kInstallKey, host::kInstallValueName, code),
              host::SettingValue(gameFolder));
    host::SettingValue ownEntry;
    host::SqliteRegistry ownAlone{scratch.In("settings.db")};
    host::SettingsStore ownStore{ownAlone, profile, search};
    ASSERT_EQ(ownStore.ReadSetting("HKLM", host::kInstallKey, host::kInstallValueName, "S",
                                   std::string(), ownEntry),
              0);
    EXPECT_EQ(ownEntry, host::SettingValue(moved));

    // With no prefix install either, nothing counts as stored: the player is asked.
    std::filesystem::remove(gameFolder + "/vantor3.exe");
    EXPECT_EQ(host::ReadInstallPath(store, folder), host::RegistryApi::kErrorFileNotFound);
    EXPECT_EQ(folder, "");
    // A value of another name or key is never judged by the game's rule.
    ASSERT_EQ(store.WriteSetting("HKLM", host::kInstallKey, "Other", "S", moved), 0);
    EXPECT_EQ(Read("HKLM", host::kInstallKey, "Other", code), host::SettingValue(moved));
    EXPECT_EQ(code, 0);
}

TEST_F(PrefixFallbackTest, AnEntryWhoseFolderLacksTheGameIsPassedOver) {
    std::filesystem::remove(gameFolder + "/vantor3.exe");
    // The preset text shows that a failed read clears the caller's string.
    std::string folder = "unchanged";
    EXPECT_EQ(host::ReadInstallPath(store, folder), host::RegistryApi::kErrorFileNotFound);
    EXPECT_EQ(folder, "");
}

}  // namespace
