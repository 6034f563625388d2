/*
 * Checks how the game's install folder is saved to and read from two registry entries, one under
 * the machine root and one under the user root. A save tries the machine entry and turns to the
 * user entry when that write is refused; a read asks in the same order and passes over an entry
 * that gives no folder. One form of the read answers a code and fills a text, the other answers
 * the text alone. Each case builds fresh settings, so nothing carries over.
 */
#include "host/GameLocation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/FakeRegistryApi.h"
#include "fakes/MemorySettings.h"
#include "fakes/ScratchFolder.h"
#include "fakes/TestSettings.h"

namespace {

using fakes::kCurrentUserRoot;
using fakes::kLocalMachineRoot;

// Saving accepts such a text with code 0; the refusal comes at reading, which answers 2 and an
// empty text. The lengths 9 and 1 keep the bytes from the NUL on, where a plain literal would end.
TEST(GameLocationTest, AStoredFolderWithANulByteCountsAsNoneStored) {
    const struct {
        std::string stored;
        std::string read;
        std::int32_t code;
    } cases[] = {
        {"D:\\Games\\GRVX3", "D:\\Games\\GRVX3", 0},
        // The system would act on "victim", the text before the NUL.
        {std::string("victim\0/x", 9), "", 2},
        {std::string("\0", 1), "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        fakes::ScratchFolder folder;
        fakes::TestSettings settings(folder);
        ASSERT_EQ(host::SaveInstallPath(settings.Store(), c.stored), 0);
        // A text that is not empty beforehand shows that a failing read clears it instead of
        // leaving the caller's old value.
        std::string read = "before";
        EXPECT_EQ(host::ReadInstallPath(settings.Store(), read), c.code);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(host::ReadInstallPath(settings.Store()), c.read);
    }
}

// The folder one entry holds, empty when it holds none.
std::string Entry(host::SettingsStore& store, const char* location) {
    // The read's code is ignored: a missing value leaves the empty default given here as the
    // result, so it shows as empty text.
    host::SettingValue result;
    store.ReadSetting(location, host::kInstallKey, host::kInstallValueName, "S", std::string(),
                      result);
    return host::SettingText(result);
}

// A missing value, an empty text and a text with a NUL byte all make the read go on to the next
// entry. With six bytes `D:\M`, NUL, `x` for the machine, it answers `D:\User` and 0; code 2 means
// neither entry served.
TEST(GameLocationTest, TheMachineEntryWinsAndTheUserEntryServesWhenItGivesNoFolder) {
    const struct {
        const char* name;
        std::optional<std::string> machine;  // nullopt: no value in the machine's entry
        std::optional<std::string> user;     // nullopt: no value in the user's entry
        std::string read;
        std::int32_t code;
    } cases[] = {
        {"machine only", "D:\\Machine", std::nullopt, "D:\\Machine", 0},
        {"user only", std::nullopt, "D:\\User", "D:\\User", 0},
        {"both: the machine's wins", "D:\\Machine", "D:\\User", "D:\\Machine", 0},
        {"machine empty text", std::string(), "D:\\User", "D:\\User", 0},
        {"machine with a NUL byte", std::string("D:\\M\0x", 6), "D:\\User", "D:\\User", 0},
        {"neither", std::nullopt, std::nullopt, "", 2},
        {"the user's NUL byte too", std::nullopt, std::string("D:\\U\0x", 6), "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemorySettings settings;
        host::SettingsStore& store = settings.Store();
        if (c.machine) {
            ASSERT_EQ(store.WriteSetting("HKLM", host::kInstallKey, host::kInstallValueName, "S",
                                         *c.machine),
                      0);
        }
        if (c.user) {
            ASSERT_EQ(store.WriteSetting("HKCU", host::kInstallKey, host::kInstallValueName, "S",
                                         *c.user),
                      0);
        }
        std::string read = "before";
        EXPECT_EQ(host::ReadInstallPath(store, read), c.code);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(host::ReadInstallPath(store), c.read);
    }
}

// One accepted write is enough for code 0: with only the machine root refusing, the folder lands
// under HKCU. While the machine entry takes it, the user entry stays empty, so a refusal there has
// no effect.
TEST(GameLocationTest, AFolderTheMachineEntryRefusesIsKeptInTheUserEntry) {
    const struct {
        const char* name;
        bool refuseMachine;
        bool refuseUser;
        std::int32_t code;
        std::string machineAfter;
        std::string userAfter;
        std::string readAfter;
    } cases[] = {
        {.name = "nothing refused",
         .refuseMachine = false,
         .refuseUser = false,
         .code = 0,
         .machineAfter = "D:\\Games",
         .userAfter = "",
         .readAfter = "D:\\Games"},
        {.name = "the machine's refused",
         .refuseMachine = true,
         .refuseUser = false,
         .code = 0,
         .machineAfter = "",
         .userAfter = "D:\\Games",
         .readAfter = "D:\\Games"},
        {.name = "only the user's refused",
         .refuseMachine = false,
         .refuseUser = true,
         .code = 0,
         .machineAfter = "D:\\Games",
         .userAfter = "",
         .readAfter = "D:\\Games"},
        {.name = "both refused",
         .refuseMachine = true,
         .refuseUser = true,
         .code = host::RegistryApi::kErrorAccessDenied,
         .machineAfter = "",
         .userAfter = "",
         .readAfter = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemorySettings settings;
        host::SettingsStore& store = settings.Store();
        if (c.refuseMachine) {
            settings.Registry().RefuseWritesBelow(kLocalMachineRoot);
        }
        if (c.refuseUser) {
            settings.Registry().RefuseWritesBelow(kCurrentUserRoot);
        }
        EXPECT_EQ(host::SaveInstallPath(store, "D:\\Games"), c.code);
        EXPECT_EQ(Entry(store, "HKLM"), c.machineAfter);
        EXPECT_EQ(Entry(store, "HKCU"), c.userAfter);
        EXPECT_EQ(host::ReadInstallPath(store), c.readAfter);
    }
}

TEST(GameLocationTest, AMachineEntryThatCannotBeReadIsReportedByTheCodedRead) {
    // The recording registry answers every root from the same values, so a read that goes on to
    // the user's entry after the failure finds the folder there.
    fakes::RecordingRegistryApi registry;
    const std::string stored("D:\\Games\0", 9);
    registry.values[host::kInstallValueName] = {stored.begin(), stored.end()};
    fakes::RecordingProfileApi profile;
    fakes::FakeFileSearch search;
    host::SettingsStore store(registry, profile, search);

    registry.failQuery = 1;
    registry.failAnswer = host::RegistryApi::kErrorAccessDenied;
    std::string read = "before";
    EXPECT_EQ(host::ReadInstallPath(store, read), host::RegistryApi::kErrorAccessDenied);
    EXPECT_EQ(read, "");

    // Counting from zero again makes the first query, the machine entry's, fail for this read too.
    // The coded read stopped at that error and answered it; this one goes on and finds the folder
    // in the user's entry.
    registry.queries = 0;
    EXPECT_EQ(host::ReadInstallPath(store), "D:\\Games");
}

}  // namespace
