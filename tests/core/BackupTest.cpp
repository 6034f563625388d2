// The backup of a slot, on the real file system: whatever the slot held before the tool first
// changed it is kept, through any number of changes, and restore brings exactly those bytes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/PlatformFacts.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/AsciiCase.h"
#include "host/NativeHost.h"

namespace {

using fakes::TempGameFolder;

constexpr int kSlot = 2;
const std::string kStem = core::StemOf(kSlot);
const std::string kUpperStem = host::AsciiUpper(kStem);
const std::size_t kStockSize = core::StockSizeOf(kSlot);

// The stock track: audio of the stock size, untagged, as the game ships it.
const std::string kStock = fakes::Mp3Audio('S', kStockSize);
// A file a game patch or the user put in the slot: of another size, with a name of its own.
const std::string kPatched = fakes::Mp3Audio('P', 5000) + fakes::ID3v1Tag("Patch", "Game");
// An untagged MP3 that the stamped tag brings to exactly the stock size, so that the slot then
// reads as its stock track.
const std::string kStockSizeLessTag = fakes::Mp3Audio('U', kStockSize - 128);
// A replacement of exactly the stock size, put in by hand.
const std::string kStockSizeReplacement = fakes::Mp3Audio('R', kStockSize);
const std::string kFirst = fakes::Mp3Audio('F', 3000) + fakes::ID3v1Tag("First", "Band");
const std::string kSecond = fakes::Mp3Audio('D', 3500) + fakes::ID3v1Tag("Second", "Band");

struct BackupCase {
    const char* name;
    std::string musicName;  // the slot's music file as the disk names it
    std::string music;      // what it holds before the first change
    std::string backupName = {};
    std::optional<std::string> backup = std::nullopt;  // a backup there before, if any
    std::string firstChoice = kFirst;
    // Whether the slot reads as its stock track after the first change.
    bool firstReadsAsStock = false;
};

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override { soundtrack.SetGameFolder(game.Path()); }

    std::string InMusic(const std::string& name) const {
        return game.MusicDir() + fakes::kSeparator + name;
    }

    // The bytes of the file named `name` in any case; nothing when there is none. Two files whose
    // names differ only in case would be a fault of their own.
    std::optional<std::string> FileInAnyCase(const std::string& name) const {
        std::optional<std::string> found;
        for (const std::string& held : game.MusicFolderNames()) {
            if (host::AsciiLower(held) == host::AsciiLower(name)) {
                EXPECT_FALSE(found.has_value()) << "two files are named " << name;
                found = TempGameFolder::Read(InMusic(held));
            }
        }
        return found;
    }

    bool Change(const std::string& bytes) {
        const std::string chosen = picks.MusicDir() + fakes::kSeparator + "choice.mp3";
        TempGameFolder::Put(chosen, bytes);
        dialogs.chosenFile = chosen;
        return core::RunInErrorFrame(dialogs, "err_mnuContext",
                                     [&] { soundtrack.ChangeTrack(kSlot); });
    }

    bool Restore() {
        return core::RunInErrorFrame(dialogs, "err_mnuContext",
                                     [&] { soundtrack.RestoreTrack(kSlot); });
    }

    TempGameFolder game;
    TempGameFolder picks;
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack{files, dialogs};
};

TEST_F(BackupTest, TheFirstFileOfASlotSurvivesTwoChangesAndComesBackOnRestore) {
    const BackupCase cases[] = {
        {.name = "stock", .musicName = kStem + ".mus", .music = kStock},
        {.name = "a replacement that the stamp brings to the stock size",
         .musicName = kStem + ".mus",
         .music = kStock,
         .firstChoice = kStockSizeLessTag,
         .firstReadsAsStock = true},
        {.name = "a file of another size", .musicName = kStem + ".mus", .music = kPatched},
        {.name = "a replacement of the stock size, put in by hand",
         .musicName = kStem + ".mus",
         .music = kStockSizeReplacement},
        {.name = "a backup there already",
         .musicName = kStem + ".mus",
         .music = kPatched,
         .backupName = kStem + ".orig.mus",
         .backup = kStock},
        {.name = "a backup there already, beside a replacement of the stock size",
         .musicName = kStem + ".mus",
         .music = kStockSizeReplacement,
         .backupName = kStem + ".orig.mus",
         .backup = kStock},
        {.name = "upper-case names", .musicName = kUpperStem + ".MUS", .music = kStock},
        {.name = "upper-case names with a backup",
         .musicName = kUpperStem + ".MUS",
         .music = kPatched,
         .backupName = kUpperStem + ".ORIG.MUS",
         .backup = kStock},
    };
    const std::string musicName = kStem + ".mus";
    const std::string backupName = kStem + ".orig.mus";
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : game.MusicFolderNames()) {
            std::filesystem::remove(InMusic(name));
        }
        TempGameFolder::Put(InMusic(c.musicName), c.music);
        if (c.backup) {
            TempGameFolder::Put(InMusic(c.backupName), *c.backup);
        }
        const std::string original = c.backup.value_or(c.music);
        soundtrack.LoadTrack(kSlot);
        dialogs.messages.clear();

        ASSERT_TRUE(Change(c.firstChoice));
        EXPECT_EQ(FileInAnyCase(backupName), original);
        soundtrack.LoadTrack(kSlot);  // as the next start names it
        EXPECT_EQ(soundtrack.Rows()[kSlot].State,
                  c.firstReadsAsStock ? core::SlotState::Stock : core::SlotState::Replaced);

        ASSERT_TRUE(Change(kSecond));
        EXPECT_EQ(FileInAnyCase(musicName), kSecond);
        EXPECT_EQ(FileInAnyCase(backupName), original);

        ASSERT_TRUE(Restore());
        EXPECT_EQ(FileInAnyCase(musicName), original);
        EXPECT_EQ(FileInAnyCase(backupName), std::nullopt);
        // Nothing else is left: no copy, and no second spelling of the slot's file.
        EXPECT_EQ(game.MusicFolderNames().size(), 2u);
        EXPECT_EQ(soundtrack.Rows()[kSlot].State, core::SlotState::Stock);
        EXPECT_TRUE(dialogs.messages.empty())
            << dialogs.messages.size() << ": " << dialogs.messages[0].text;
    }
}

// Something that holds the backup's name but is no file the tool can read is no backup it can
// trust, and may not be replaced either: the change fails and the slot keeps its file.
TEST_F(BackupTest, ABackupNameTakenByAnotherThingFailsTheChangeAndIsLeftAlone) {
    struct Taker {
        const char* name;
        void (*take)(const std::string& path);
    };
    std::vector<Taker> takers = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    if (fakes::kLinksAndPipes) {
        takers.push_back({"a link that leads nowhere", [](const std::string& path) {
                              std::filesystem::create_symlink(path + ".missing", path);
                          }});
    }
    const std::string backup = InMusic(kStem + ".orig.mus");
    for (const Taker& taker : takers) {
        SCOPED_TRACE(taker.name);
        TempGameFolder::Put(InMusic(kStem + ".mus"), kPatched);
        taker.take(backup);
        soundtrack.LoadTrack(kSlot);
        dialogs.messages.clear();
        EXPECT_FALSE(Change(kFirst));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
        EXPECT_NE(dialogs.messages[0].text.find(backup), std::string::npos)
            << dialogs.messages[0].text;
        EXPECT_EQ(TempGameFolder::Read(InMusic(kStem + ".mus")), kPatched);
        EXPECT_TRUE(TempGameFolder::Exists(backup));
        EXPECT_FALSE(TempGameFolder::Exists(backup + ".missing"));
        std::vector<std::string> left = {kStem + ".mus", kStem + ".orig.mus", host::kLockFileName};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(game.MusicFolderNames(), left);
        std::filesystem::remove(backup);
    }
}

}  // namespace
