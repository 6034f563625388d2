// A game folder copied from a CD or from Windows, all of its names in upper case, on the real
// Linux file system: start-up names every row, and change and restore keep each slot's one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/GameFolder.h"
#include "core/Soundtrack.h"
#include "fakes/FakeAudioConverter.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/ScratchFolder.h"
#include "host/AsciiCase.h"
#include "host/NativeHost.h"

namespace {

using fakes::ScratchFolder;

constexpr int kSlot = 6;

std::string UpperStem(int slot) {
    return host::AsciiUpper(core::StemOf(slot));
}

class UpperCaseGameTest : public ::testing::Test {
protected:
    UpperCaseGameTest() {
        std::filesystem::create_directories(musicDir);
        ScratchFolder::Put(game.In("VANTOR3.EXE"), "");
        soundtrack.SetGameFolder(game.Path());
    }

    // The slot's music file as the CD names it.
    std::string Music(int slot) const { return musicDir + "/" + UpperStem(slot) + ".MUS"; }

    std::string Choose(const std::string& bytes) {
        const std::string path = picks.In("choice.mp3");
        ScratchFolder::Put(path, bytes);
        dialogs.chosenFile = path;
        return path;
    }

    bool Run(bool (core::Soundtrack::*command)(std::int16_t)) {
        return core::RunInErrorFrame(dialogs, "err_mnuContext",
                                     [&] { (soundtrack.*command)(kSlot); });
    }

    // Every file in the music folder with its bytes, the lock file aside.
    std::vector<std::pair<std::string, std::string>> MusicFolder() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : ScratchFolder::Names(musicDir)) {
            if (name != host::kLockFileName) {
                files.emplace_back(name, ScratchFolder::Read(musicDir + "/" + name));
            }
        }
        return files;
    }

    ScratchFolder game;
    ScratchFolder picks;
    const std::string musicDir = game.In("DATA/MUSIC");
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack{files, dialogs};
};

TEST_F(UpperCaseGameTest, StartUpNamesEveryRowFromUpperCaseFiles) {
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        ScratchFolder::Put(Music(slot),
                           std::string(2000 + slot, 'M') +
                               fakes::ID3v1Tag("Song " + std::to_string(slot), "Band"));
    }
    EXPECT_TRUE(core::HoldsGame(files, game.Path()));
    soundtrack.LoadTrackList();
    EXPECT_TRUE(dialogs.messages.empty());
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption,
                  "Band - Song " + std::to_string(slot));
    }
}

TEST_F(UpperCaseGameTest, ChangeThenRestoreKeepTheSlotsOneFileAndMakeTheBackupBesideIt) {
    const std::string stock = std::string(3000, 'S') + fakes::ID3v1TagNaming(core::TitleOf(kSlot));
    ScratchFolder::Put(Music(kSlot), stock);
    soundtrack.LoadTrack(kSlot);
    ASSERT_EQ(soundtrack.Rows()[kSlot].State, core::SlotState::Stock);

    // A new backup takes the tool's own name, in the music folder as the disk spells it, as the
    // Windows build under Wine would make it.
    const std::string choice = fakes::Mp3Audio('C', 2500) + fakes::ID3v1Tag("Song", "Band");
    Choose(choice);
    ASSERT_TRUE(Run(&core::Soundtrack::ChangeTrack));
    const std::string musicName = UpperStem(kSlot) + ".MUS";
    const std::string backupName = core::StemOf(kSlot) + ".orig.mus";
    const std::vector<std::pair<std::string, std::string>> changed = {{musicName, choice},
                                                                      {backupName, stock}};
    EXPECT_EQ(MusicFolder(), changed);
    EXPECT_EQ(soundtrack.Rows()[kSlot].Caption, "Band - Song");

    // A second change keeps the backup, found under its own name.
    const std::string second = fakes::Mp3Audio('D', 2600) + fakes::ID3v1Tag("Other", "Band");
    Choose(second);
    ASSERT_TRUE(Run(&core::Soundtrack::ChangeTrack));
    const std::vector<std::pair<std::string, std::string>> changedAgain = {{musicName, second},
                                                                           {backupName, stock}};
    EXPECT_EQ(MusicFolder(), changedAgain);

    ASSERT_TRUE(Run(&core::Soundtrack::RestoreTrack));
    const std::vector<std::pair<std::string, std::string>> restored = {{musicName, stock}};
    EXPECT_EQ(MusicFolder(), restored);
    EXPECT_EQ(soundtrack.Rows()[kSlot].Caption, core::TitleOf(kSlot));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UpperCaseGameTest, ABackupInUpperCaseIsKeptByAChangeAndPutBackByARestore) {
    const std::string stock = std::string(3000, 'S');
    const std::string replacement = fakes::Mp3Audio('R', 2500) + fakes::ID3v1Tag("Song", "Band");
    const std::string backupName = UpperStem(kSlot) + ".ORIG.MUS";
    ScratchFolder::Put(Music(kSlot), replacement);
    ScratchFolder::Put(musicDir + "/" + backupName, stock);
    soundtrack.LoadTrack(kSlot);

    const std::string choice = fakes::Mp3Audio('C', 2600) + fakes::ID3v1Tag("Other", "Band");
    Choose(choice);
    ASSERT_TRUE(Run(&core::Soundtrack::ChangeTrack));
    const std::string musicName = UpperStem(kSlot) + ".MUS";
    const std::vector<std::pair<std::string, std::string>> changed = {{musicName, choice},
                                                                      {backupName, stock}};
    EXPECT_EQ(MusicFolder(), changed);

    ASSERT_TRUE(Run(&core::Soundtrack::RestoreTrack));
    const std::vector<std::pair<std::string, std::string>> restored = {{musicName, stock}};
    EXPECT_EQ(MusicFolder(), restored);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UpperCaseGameTest, LoudnessMatchingMeasuresTheStockTrackUnderItsNameOnDisk) {
    // The converter opens files itself, without the file system's lookup in any case: it must be
    // handed the stock track as the disk names it, or the slot's figure cannot be measured.
    const std::string stock = std::string(3000, 'S') + fakes::ID3v1TagNaming(core::TitleOf(kSlot));
    ScratchFolder::Put(Music(kSlot), stock);
    soundtrack.LoadTrack(kSlot);
    fakes::FakeAudioConverter converter;
    struct NoFigures : host::StockFigures {
        std::optional<host::LoudnessFigure> Find(int, std::uint64_t) override { return {}; }
        void Keep(int, std::uint64_t, const host::LoudnessFigure&) override {}
    } figures;
    soundtrack.SetAudio(&converter, &figures);
    soundtrack.SetLoudnessMatching(true);
    const std::string chosen = Choose(fakes::Mp3Audio('C', 2500) + fakes::ID3v1Tag("Song", "Band"));
    converter.figures = {{Music(kSlot), {-14.0, -6.0}}, {chosen, {-20.0, -12.0}}};

    ASSERT_TRUE(Run(&core::Soundtrack::ChangeTrack));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(converter.measured, (std::vector<std::string>{Music(kSlot), chosen}));
    ASSERT_EQ(converter.shifts.size(), 1u);
    EXPECT_EQ(converter.shifts[0].steps, 4);
    // The shifted audio, with the stamp of a file that names nothing.
    EXPECT_EQ(ScratchFolder::Read(Music(kSlot)).rfind(fakes::FakeAudioConverter::kShifted, 0), 0u);
}

}  // namespace
