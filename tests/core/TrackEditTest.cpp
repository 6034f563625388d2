#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/ID3Builder.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"

namespace {

using fakes::FaultyFileSystem;
using fakes::ID3v1Tag;
using fakes::ID3v2Builder;
using fakes::TempGameFolder;
using Step = FaultyFileSystem::Step;

constexpr int kSlot = 4;
const std::string kStem = core::StemOf(kSlot);

// Distinct byte patterns, none of a stock size, so every file can be told apart.
std::string Audio(char fill, std::size_t length = 4000) {
    return std::string(length, fill);
}

const std::string kStockFile = Audio('S') + ID3v1Tag("Stock", "Game");
const std::string kTaggedChoice =
    ID3v2Builder().Version(3).Frame("TIT2", "Song").Frame("TPE1", "Band").Build() + Audio('C');

class TrackEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempGameFolder::Put(game.Music(kStem), kStockFile);
        soundtrack.SetGameFolder(game.Path());
        Row() = {kStem, "Game - Stock", "1", core::kBlack};
    }

    core::TrackRow& Row() { return soundtrack.Row(kSlot); }
    std::string Music() const { return TempGameFolder::Read(game.Music(kStem)); }
    std::string Backup() const { return TempGameFolder::Read(game.Backup(kStem)); }

    // A file the user picks, outside the game folder.
    std::string Choose(const std::string& name, const std::string& bytes) {
        const std::string path = picks.MusicDir() + fakes::kSeparator + name;
        TempGameFolder::Put(path, bytes);
        dialogs.chosenFile = path;
        return path;
    }

    // Runs a command as the context menu does, inside its error frame.
    bool Run(bool (core::Soundtrack::*command)(std::int16_t)) {
        return core::RunInErrorFrame(dialogs, "err_mnuContext",
                                     [&] { (soundtrack.*command)(kSlot); });
    }

    std::vector<std::string> OnlySlotFiles(bool withBackup) const {
        std::vector<std::string> names = {kStem + ".mus"};
        if (withBackup) {
            names.insert(names.begin(), kStem + ".orig.mus");
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempGameFolder game;
    TempGameFolder picks;
    FaultyFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack{files, dialogs};
};

TEST_F(TrackEditTest, TheOpenFileDialogIsAskedForAnMp3) {
    soundtrack.ChangeTrack(kSlot);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const auto& request = dialogs.openRequests[0];
    EXPECT_EQ(request.mode, 1);
    EXPECT_EQ(request.title, "Select A File");
    EXPECT_EQ(request.initialName, "*.mp3");
    EXPECT_EQ(request.filter, std::string("MP3 Files\0*.mp3", 15));
    EXPECT_EQ(request.initialDir, "");
    EXPECT_EQ(request.defaultExt, "*.mp3");
}

TEST_F(TrackEditTest, NoReadableChoiceChangesNothingAndSaysNothing) {
    for (const std::string& choice :
         {std::string(), picks.MusicDir() + fakes::kSeparator + "missing.mp3", picks.MusicDir()}) {
        dialogs.chosenFile = choice;
        EXPECT_FALSE(soundtrack.ChangeTrack(kSlot)) << choice;
    }
    EXPECT_EQ(Music(), kStockFile);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(false));
    EXPECT_EQ(Row().Caption, "Game - Stock");
    EXPECT_EQ(Row().State, "1");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrackEditTest, ReplacingAStockSlotKeepsTheStockFileAsBackup) {
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Music(), kTaggedChoice);
    EXPECT_EQ(Row().Caption, "Band - Song");
    EXPECT_EQ(Row().State, "2");
    EXPECT_EQ(Row().ForeColor, core::kRed);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(true));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrackEditTest, ASecondReplacementKeepsTheFirstBackup) {
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    const std::string second = Audio('D') + ID3v1Tag("Two", "Second");
    Choose("second.mp3", second);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Music(), second);
    EXPECT_EQ(Row().Caption, "Second - Two");
}

TEST_F(TrackEditTest, AReplacedSlotMakesNoBackupAndKeepsAnExistingOne) {
    Row().State = "2";
    TempGameFolder::Put(game.Backup(kStem), "old backup");
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), "old backup");
    EXPECT_EQ(Music(), kTaggedChoice);
}

TEST_F(TrackEditTest, AStockSlotWithoutMusicFileIsFilledWithoutBackup) {
    std::filesystem::remove(game.Music(kStem));
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_FALSE(TempGameFolder::Exists(game.Backup(kStem)));
    EXPECT_EQ(Music(), kTaggedChoice);
}

struct StampCase {
    std::string fileName;
    std::string bytes;
    std::string artistField;  // the 30 bytes stamped at offset 33 of the trailer
    std::string caption;
    bool grows;  // the tag is appended rather than written over one
};

TEST_F(TrackEditTest, AnUnnamedReplacementIsStampedWithItsBaseName) {
    const StampCase cases[] = {
        {"my song.mp3", Audio('U'), "my song" + std::string(23, ' '), "my song", true},
        {"a.b.mp3", Audio('U'), "a.b" + std::string(27, ' '), "a.b", true},
        {".mp3", Audio('U'), std::string(30, ' '), "Unknown", true},
        {"no dot here", Audio('U'), "no dot here" + std::string(19, ' '), "no dot here", true},
        {std::string(40, 'x') + ".mp3", Audio('U'), std::string(30, 'x'), std::string(30, 'x'),
         true},
        {"blank.mp3", Audio('U') + ID3v1Tag("", "", "", "", "", 0, ' '),
         "blank" + std::string(25, ' '), "blank", false},
        {"tiny.mp3", "TAG", "tiny" + std::string(26, ' '), "tiny", true},
        {"v24.mp3", ID3v2Builder().Version(4).Frame("TIT2", "x").Build() + Audio('U'),
         "v24" + std::string(27, ' '), "v24", true},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        Choose(c.fileName, c.bytes);
        ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        const std::string music = Music();
        const std::size_t expectedLength = c.bytes.size() + (c.grows ? 128 : 0);
        ASSERT_EQ(music.size(), expectedLength);
        EXPECT_EQ(music.substr(0, expectedLength - 128), c.bytes.substr(0, expectedLength - 128));
        const std::string expectedTag = "TAG" + std::string(30, '\0') + c.artistField +
                                        std::string(64, '\0') + std::string(1, '\0');
        EXPECT_EQ(music.substr(expectedLength - 128), expectedTag);
        EXPECT_EQ(Row().Caption, c.caption);
        EXPECT_EQ(Row().State, "2");
        EXPECT_EQ(Row().ForeColor, core::kRed);
        // The chosen file itself is never changed.
        EXPECT_EQ(TempGameFolder::Read(dialogs.chosenFile), c.bytes);
    }
    EXPECT_EQ(Backup(), kStockFile);
}

TEST_F(TrackEditTest, ANamedReplacementIsNotStamped) {
    const std::string named = Audio('N') + ID3v1Tag("", "Band");
    Choose("named.mp3", named);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Music(), named);
    EXPECT_EQ(Row().Caption, "Band");
}

TEST_F(TrackEditTest, ChoosingTheSlotsOwnMusicFileLosesNothing) {
    dialogs.chosenFile = game.Music(kStem);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Music(), kStockFile);
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Row().Caption, "Game - Stock");
    EXPECT_EQ(Row().State, "2");
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(true));
}

TEST_F(TrackEditTest, RestoringPutsTheBackupBack) {
    std::string stock = ID3v1Tag("Stock", "Game");
    stock.insert(0, core::StockSizeOf(kSlot) - stock.size(), 'S');
    TempGameFolder::Put(game.Music(kStem), stock);
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    ASSERT_TRUE(soundtrack.RestoreTrack(kSlot));
    EXPECT_EQ(Music(), stock);
    EXPECT_FALSE(TempGameFolder::Exists(game.Backup(kStem)));
    EXPECT_EQ(Row().Caption, core::TitleOf(kSlot));
    EXPECT_EQ(Row().State, "1");
    EXPECT_EQ(Row().ForeColor, core::kBlack);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(false));
}

TEST_F(TrackEditTest, RestoringWithoutBackupSaysSoAndChangesNothing) {
    Row() = {kStem, "Band - Song", "2", core::kRed};
    EXPECT_FALSE(soundtrack.RestoreTrack(kSlot));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Original file not found.");
    EXPECT_EQ(dialogs.messages[0].buttons, host::MsgButtons::OK);
    EXPECT_EQ(dialogs.messages[0].title, "Gravix 3 Soundtrack Editor");
    EXPECT_EQ(Music(), kStockFile);
    EXPECT_EQ(Row().Caption, "Band - Song");
}

TEST_F(TrackEditTest, RestoringWithoutMusicFileFailsAndChangesNothing) {
    std::filesystem::remove(game.Music(kStem));
    TempGameFolder::Put(game.Backup(kStem), kStockFile);
    Row() = {kStem, "", "2", core::kRed};
    EXPECT_FALSE(Run(&core::Soundtrack::RestoreTrack));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
    EXPECT_NE(dialogs.messages[0].text.find(fakes::NoSuchFileReason()), std::string::npos)
        << dialogs.messages[0].text;
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(game.MusicFolderNames(), std::vector<std::string>{kStem + ".orig.mus"});
    EXPECT_EQ(Row().State, "2");
}

TEST_F(TrackEditTest, ACopyLeftByAnInterruptedRunIsRemovedByTheNextCommand) {
    for (bool (core::Soundtrack::*command)(std::int16_t) :
         {&core::Soundtrack::ChangeTrack, &core::Soundtrack::RestoreTrack}) {
        TempGameFolder::Put(game.Music(kStem) + ".grvx3tmp", "half a copy");
        TempGameFolder::Put(game.Backup(kStem) + ".grvx3tmp", "half a backup");
        Choose("tagged.mp3", kTaggedChoice);
        EXPECT_TRUE(Run(command));
        EXPECT_EQ(game.MusicFolderNames(),
                  OnlySlotFiles(command == &core::Soundtrack::ChangeTrack));
    }
}

TEST_F(TrackEditTest, AChosenFileNamedLikeACopyLeftBehindIsCopiedAndKept) {
    // A file beside the slot whose name is that of the slot's copies is still the user's choice.
    const std::string chosen = game.Music(kStem) + host::kStagingSuffix;
    TempGameFolder::Put(chosen, kTaggedChoice);
    dialogs.chosenFile = chosen;
    EXPECT_TRUE(Run(&core::Soundtrack::ChangeTrack))
        << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(Music(), kTaggedChoice);
    EXPECT_EQ(TempGameFolder::Read(chosen), kTaggedChoice);
    EXPECT_EQ(Row().Caption, "Band - Song");
}

// Every failing step of replace and restore: the failure reaches the error frame with the
// system's reason, the music file is always a whole file, and no temporary file is left.
// The music file afterwards: the stock file, what it held before the command, or the chosen file
// untouched.
enum class MusicAfter { Stock, Before, Chosen };

struct FailureCase {
    const char* name;
    bool restore;
    Step step;
    bool onMusicFile;  // else the step fails on the backup file
    bool backupAfter;  // the backup file exists afterwards, holding the stock file
    MusicAfter music;
    bool rowUnknown;  // the row shows the untagged replacement; else it is unchanged
};

TEST_F(TrackEditTest, AFailingStepLeavesTheSlotWhole) {
    const FailureCase cases[] = {
        {"change: copy to the backup", false, Step::StageCopy, false, false, MusicAfter::Stock,
         false},
        {"change: flush of the backup", false, Step::Commit, false, false, MusicAfter::Stock,
         false},
        {"change: copy of the chosen file", false, Step::StageCopy, true, true, MusicAfter::Stock,
         false},
        // The replacement still goes in whole, without its tag, as the row then says.
        {"change: writing the tag", false, Step::WriteAt, true, true, MusicAfter::Chosen, true},
        {"change: replacing the music file", false, Step::Commit, true, true, MusicAfter::Stock,
         false},
        {"restore: copy of the backup", true, Step::StageCopy, true, true, MusicAfter::Before,
         false},
        {"restore: replacing the music file", true, Step::Commit, true, true, MusicAfter::Before,
         false},
        {"restore: delete of the backup", true, Step::RemoveFile, false, true, MusicAfter::Stock,
         false},
    };
    const std::string untagged = Audio('R');
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempGameFolder::Put(game.Music(kStem), kStockFile);
        std::filesystem::remove(game.Backup(kStem));
        Row() = {kStem, "Game - Stock", "1", core::kBlack};
        Choose("untagged.mp3", untagged);
        if (c.restore) {
            ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        }
        const core::TrackRow rowBefore = Row();
        const std::string musicBefore = Music();

        files.FailAt(c.step, c.onMusicFile ? "\\" + kStem + ".mus" : ".orig.mus", ENOSPC);
        dialogs.messages.clear();
        EXPECT_FALSE(
            Run(c.restore ? &core::Soundtrack::RestoreTrack : &core::Soundtrack::ChangeTrack));
        files.FailAt(Step::None, "");

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
        EXPECT_NE(dialogs.messages[0].text.find(std::strerror(ENOSPC)), std::string::npos)
            << dialogs.messages[0].text;
        const std::string& expectedMusic = c.music == MusicAfter::Stock    ? kStockFile
                                           : c.music == MusicAfter::Before ? musicBefore
                                                                           : untagged;
        EXPECT_TRUE(Music() == expectedMusic);
        EXPECT_EQ(TempGameFolder::Exists(game.Backup(kStem)), c.backupAfter);
        if (c.backupAfter) {
            EXPECT_EQ(Backup(), kStockFile);
        }
        EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(c.backupAfter));
        const core::TrackRow expectedRow =
            c.rowUnknown ? core::TrackRow{kStem, "Unknown", "2", core::kRed} : rowBefore;
        EXPECT_EQ(Row().Caption, expectedRow.Caption);
        EXPECT_EQ(Row().State, expectedRow.State);
        EXPECT_EQ(Row().ForeColor, expectedRow.ForeColor);
    }
}

}  // namespace
