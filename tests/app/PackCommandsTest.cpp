// The commands over whole soundtracks, end to end: restore all, export and import, and an import
// killed with SIGKILL, after which the next `list` finds the slots all old or all new.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/Catalogue.h"
#include "fakes/ChildProgram.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/TempGameFolder.h"
#include "fakes/TwoSoundtracks.h"

namespace {

using fakes::TempGameFolder;
using Result = fakes::ProgramResult;

// These are the first three slots, counted from zero. The import's expected total "3 slots
// applied" spells the number out, so the two change together.
constexpr int kPackSlots = 3;

std::string Old(int slot) {
    return fakes::OldTrack(slot);
}

std::string New(int slot) {
    return fakes::NewTrack(slot);
}

// Runs the real command-line program as a child process against temporary folders. GoogleTest
// builds a new fixture for each test, so files changed by one test are not seen by the next.
class PackCommandsTest : public ::testing::Test {
protected:
    // Every slot of the game folder holds a replacement; the other folder replaces the first
    // three slots and holds stock files, of the stock size, in the rest.
    void SetUp() override {
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)), Old(slot));
            Stock(other, slot);
        }
        // Must come after the loop above, which puts a stock file in all of `other`'s slots; in
        // the reverse order the replacements would be overwritten.
        for (int slot = 0; slot < kPackSlots; ++slot) {
            TempGameFolder::Put(other.Music(core::StemOf(slot)), New(slot));
        }
    }

    // The empty write comes first because resize_file throws when the file is absent. Growing the
    // file then fills it with zero bytes, so it matches the stock track in size and not in sound.
    static void Stock(const TempGameFolder& folder, int slot) {
        TempGameFolder::Put(folder.Music(core::StemOf(slot)), "");
        std::filesystem::resize_file(folder.Music(core::StemOf(slot)), core::StockSizeOf(slot));
    }

    // Returns without waiting, so that a test can kill the program midway; `Run` is the same start
    // followed by a wait. `environment` adds variables for a single start.
    fakes::ChildProgram Start(const std::vector<std::string>& args,
                              std::vector<std::pair<std::string, std::string>> environment = {}) {
        std::vector<std::string> command = {GRVX3_CLI_PATH};
        command.insert(command.end(), args.begin(), args.end());
        // Both variables point into the test's own folder, so the settings of whoever runs the
        // tests do not decide the outcome.
        environment.push_back({"XDG_CONFIG_HOME", config.Path() + "/config"});
        environment.push_back({"HOME", config.Path()});
        environment.push_back({"WINEPREFIX", ""});
        return fakes::ChildProgram(command, config.Path(), environment);
    }

    Result Run(const std::vector<std::string>& args) { return Start(args).Wait(); }

    // The pack of `other`'s replaced slots.
    std::string ExportOther() {
        const std::string pack = picks.In("saved.zip");
        const Result exported = Run({"export", pack, "--game-folder", other.Path()});
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failed
        // export the path is still returned, and the caller's import runs on it.
        EXPECT_EQ(exported.status, 0) << exported.err;
        return pack;
    }

    TempGameFolder game;
    TempGameFolder other;
    TempGameFolder config;
    TempGameFolder picks;
};

TEST_F(PackCommandsTest, RestoreAllPrintsEachRestoredSlotAndATotal) {
    // Slots count from zero here and from one in the program's output, so 1 and 4 are printed as
    // 02 and 05.
    for (const int slot : {1, 4}) {
        TempGameFolder::Put(game.Backup(core::StemOf(slot)), "");
        std::filesystem::resize_file(game.Backup(core::StemOf(slot)), core::StockSizeOf(slot));
    }
    const Result result = Run({"restore", "all", "--game-folder", game.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "02  " + core::TitleOf(1) + "\n05  " + core::TitleOf(4) +
                              "\n2 restored, 18 without a backup left as they are\n");
    // Slot 0 has no backup and so keeps its replacement, while a restored slot's backup is gone
    // afterwards.
    EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(0))), Old(0));
    EXPECT_FALSE(TempGameFolder::Exists(game.Backup(core::StemOf(1))));
}

TEST_F(PackCommandsTest, AnExportedSoundtrackImportsIntoAnotherGameFolderByteForByte) {
    const std::string pack = ExportOther();
    // With matching on, the import may rewrite the gain in the frames, and the comparison byte for
    // byte below would fail.
    const Result imported =
        Run({"import", pack, "--game-folder", game.Path(), "--loudness", "off"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("01  Band - New 0\n"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("3 slots applied from " + pack + "\n"), std::string::npos);
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))),
                  slot < kPackSlots ? New(slot) : Old(slot));
        // A backup appears just where the pack replaced a file. The stock files in `other`'s
        // remaining slots did not travel in the pack, so those slots of `game` stay untouched.
        EXPECT_EQ(TempGameFolder::Exists(game.Backup(core::StemOf(slot))), slot < kPackSlots);
    }
}

// Where the import is held, as a test build's hook holds it, until it is killed; and what `list`
// finds afterwards.
struct KillCase {
    // Passed to the program as the value of GRVX3_TEST_IMPORT_PAUSE.
    const char* step;
    bool becomesNew;
};

// The journal is the turning point: killed with the backups made but no journal, the import is
// undone; killed once the journal is there, it is finished.
TEST_F(PackCommandsTest, AnImportKilledWithSigkillIsFinishedOrUndoneByTheNextList) {
    const std::string pack = ExportOther();
    const std::string journal = game.MusicDir() + "/grvx3-import.journal";
    for (const KillCase c : {KillCase{.step = "backed-up", .becomesNew = false},
                             KillCase{.step = "journaled", .becomesNew = true}}) {
        SCOPED_TRACE(c.step);
        // Puts both cases on the same start. A backup left from an earlier round could pass for
        // the mark awaited below if the cases were reordered.
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)), Old(slot));
            std::filesystem::remove(game.Backup(core::StemOf(slot)));
        }
        fakes::ChildProgram import =
            Start({"import", pack, "--game-folder", game.Path(), "--loudness", "off"},
                  {{"GRVX3_TEST_IMPORT_PAUSE", c.step}});
        // The step is reached once its mark is on disk: the last backup, or the journal.
        const std::string mark = c.becomesNew ? journal : game.Backup(core::StemOf(kPackSlots - 1));
        // The deadline keeps a program that never reaches the step from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!TempGameFolder::Exists(mark) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(TempGameFolder::Exists(mark));
        // The mark can be seen before the import has come to rest at its pause, so it gets a
        // moment to settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        import.Kill(SIGKILL);
        // Status 137 shows that the signal ended the import; one that had already finished by
        // itself would report another status.
        EXPECT_EQ(import.Wait().status, 128 + SIGKILL);

        const Result list = Run({"list", "--game-folder", game.Path()});
        EXPECT_EQ(list.status, 0) << list.err;
        for (int slot = 0; slot < kPackSlots; ++slot) {
            // Slot 0 of the journaled case gives "01  2  Band - New 0". The fixed leading zero
            // holds while kPackSlots is below ten.
            const std::string line = "0" + std::to_string(slot + 1) + "  2  Band - " +
                                     (c.becomesNew ? "New " : "Old ") + std::to_string(slot) + "\n";
            EXPECT_NE(list.out.find(line), std::string::npos) << list.out;
        }
        EXPECT_FALSE(TempGameFolder::Exists(journal));
    }
}

// A sine of 3 seconds, encoded to MP3 by ffmpeg, `gain` dB from full scale.
std::string Sine(const std::string& path, int gain) {
    // Needs ffmpeg with libmp3lame. The volume filter works relative to the generated tone, so
    // what counts for the caller is the difference between two gains: -6 and -18 lie 12 dB apart.
    const Result made = fakes::ChildProgram({"ffmpeg",
                                             "-hide_banner",
                                             "-loglevel",
                                             "error",
                                             "-y",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "sine=frequency=440:duration=3",
                                             "-ac",
                                             "2",
                                             "-ar",
                                             "44100",
                                             "-filter:a",
                                             "volume=" + std::to_string(gain) + "dB",
                                             "-c:a",
                                             "libmp3lame",
                                             "-b:a",
                                             "128k",
                                             path},
                                            ::testing::TempDir())
                            .Wait();
    EXPECT_EQ(made.status, 0) << made.err;
    return TempGameFolder::Read(path);
}

TEST_F(PackCommandsTest, AnImportWithMatchingOnBringsEachSlotToItsStockLoudness) {
    // Slot 1's stock track, kept as the backup in both folders, and a replacement 12 dB quieter.
    const std::string stock = Sine(picks.In("stock.mp3"), -6);
    const std::string quiet = Sine(picks.In("quiet.mp3"), -18);
    TempGameFolder::Put(other.Music(core::StemOf(0)), quiet);
    // Slots 1 and 2 go back to stock files, which leaves the quiet track as the one replacement to
    // export.
    Stock(other, 1);
    Stock(other, 2);
    TempGameFolder::Put(game.Backup(core::StemOf(0)), stock);
    const std::string pack = ExportOther();
    const Result imported = Run({"import", pack, "--game-folder", game.Path(), "--loudness", "on"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Changed bytes show that the gain was really shifted; 12 dB is about eight steps of 1.5 dB.
    EXPECT_NE(TempGameFolder::Read(game.Music(core::StemOf(0))), quiet);

    const Result measured = Run({"loudness", "1", "--json", "--game-folder", game.Path()});
    ASSERT_EQ(measured.status, 0) << measured.err;
    std::smatch figures;
    // The pattern needs "lufs" before "stock" on one line, as the dot does not match a line break.
    // ASSERT stops here without a match, because std::stod would throw on empty groups.
    ASSERT_TRUE(std::regex_search(measured.out, figures,
                                  std::regex(R"re("lufs": (-?[0-9.]+), .*"stock": (-?[0-9.]+))re")))
        << measured.out;
    // Whole 1.5 dB steps of the frames' gain bring it to within half a step.
    EXPECT_LE(std::abs(std::stod(figures[1]) - std::stod(figures[2])), 0.8) << measured.out;
}

}  // namespace
