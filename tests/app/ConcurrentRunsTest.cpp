// Two runs of the command-line program on one slot at once. The first is held at its decision,
// once it has the music folder's lock and has read the slot's state, and the second is started
// only then, so that it arrives while the first has decided and not yet acted, every time. The
// outcome must be that of the two run one after the other: the stock track survives as the music
// file or as the backup, and the music file is one whole file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/ChildProgram.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/TempGameFolder.h"
#include "host/FileSystem.h"

namespace {

using namespace std::chrono_literals;
using fakes::ChildProgram;
using fakes::ProgramResult;
using fakes::ScratchFolder;
using fakes::TempGameFolder;
using Clock = std::chrono::steady_clock;

constexpr int kSlot = 0;  // "1" on the command line
constexpr int kPairs = 6;
constexpr const char* kPauseVariable = "GRVX3_TEST_PAUSE_AT_DECISION_MS";
constexpr const char* kBoundVariable = "GRVX3_TEST_LOCK_BOUND_MS";
constexpr const char* kLockMessage =
    "Another change or restore of this game is running. Try again when it has ended.\n";

const std::string kStem = core::StemOf(kSlot);
// The stock track, by its tags as start-up names it; an earlier replacement; two choices, the
// first without a name of its own, so a change stamps its base name into it.
const std::string kStock = std::string(3000, 's') + fakes::ID3v1TagNaming(core::TitleOf(kSlot));
const std::string kEarlier = std::string(3500, 'e') + fakes::ID3v1Tag("Earlier", "Band");
const std::string kChoiceA = fakes::Mp3Audio('a', 4000);
const std::string kStampedA = kChoiceA + core::StampedTag("a");
const std::string kChoiceB = fakes::Mp3Audio('b', 4500) + fakes::ID3v1Tag("Song", "Second");

// True once the process `pid` holds a lock taken with flock, as the folder's lock is on Linux.
bool HoldsFlock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode;
        pid_t holder = 0;
        // A waiter's line has "->" in the second place; its fields do not parse as a holder's.
        if (fields >> number >> kind >> advisory >> mode >> holder && kind == "FLOCK" &&
            mode == "WRITE" && holder == pid) {
            return true;
        }
    }
    return false;
}

class ConcurrentRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)), "another slot");
        }
        TempGameFolder::Put(choiceA, kChoiceA);
        TempGameFolder::Put(choiceB, kChoiceB);
    }

    // The slot holding its stock track, or replaced with the stock track as its backup.
    void StartStock() {
        std::filesystem::remove(game.Backup(kStem));
        TempGameFolder::Put(game.Music(kStem), kStock);
    }
    void StartReplaced() {
        TempGameFolder::Put(game.Music(kStem), kEarlier);
        TempGameFolder::Put(game.Backup(kStem), kStock);
    }

    std::vector<std::string> Command(std::vector<std::string> args) const {
        args.insert(args.begin(), GRVX3_CLI_PATH);
        args.insert(args.end(), {"--game-folder", game.Path()});
        return args;
    }

    // Starts `first` held at its decision for `pause`, waits until it holds the folder's lock,
    // then runs `second` with `environment` to its end, and lets `first` end too.
    std::pair<ProgramResult, ProgramResult> RunPair(
        const std::vector<std::string>& first, const std::vector<std::string>& second,
        std::chrono::milliseconds pause,
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        ChildProgram held(Command(first), firstOutput.Path(),
                          {{kPauseVariable, std::to_string(pause.count())}});
        EXPECT_TRUE(WaitUntilLocked(held)) << "the first run never took the folder's lock";
        ProgramResult secondResult =
            ChildProgram(Command(second), secondOutput.Path(), environment).Wait();
        return {held.Wait(), secondResult};
    }

    static bool WaitUntilLocked(const ChildProgram& program) {
        const auto deadline = Clock::now() + 5s;
        while (!HoldsFlock(program.Pid())) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::optional<std::string> Backup() const {
        if (!TempGameFolder::Exists(game.Backup(kStem))) {
            return std::nullopt;
        }
        return TempGameFolder::Read(game.Backup(kStem));
    }

    // What holds after any pair: the stock track is the music file or the backup, and the music
    // file is one of the files the slot can hold, whole.
    void ExpectSlotWhole() const {
        const std::string music = TempGameFolder::Read(game.Music(kStem));
        EXPECT_TRUE(music == kStock || Backup() == kStock) << "the stock track is lost";
        const std::set<std::string> whole = {kStock, kEarlier, kStampedA, kChoiceB};
        EXPECT_EQ(whole.count(music), 1u)
            << "the music file is no whole file: " << music.size() << " bytes";
    }

    // The names in the music folder that are neither a slot's files nor the folder's lock file.
    std::vector<std::string> OtherNames() const {
        std::vector<std::string> others;
        for (const std::string& name : game.MusicFolderNames()) {
            bool known = name == host::kLockFileName || name == kStem + ".orig.mus";
            for (int slot = 0; slot < core::kSlotCount; ++slot) {
                known = known || name == core::StemOf(slot) + ".mus";
            }
            if (!known) {
                others.push_back(name);
            }
        }
        return others;
    }

    TempGameFolder game;
    ScratchFolder picks;
    ScratchFolder firstOutput;
    ScratchFolder secondOutput;
    const std::string choiceA = picks.In("a.mp3");
    const std::string choiceB = picks.In("b.mp3");
};

// Two operations and the outcome of running them one after the other.
struct PairCase {
    const char* name;
    bool startReplaced;  // else the slot starts with its stock track and no backup
    std::vector<std::string> first;
    std::vector<std::string> second;  // "B" stands for the second choice, "A" for the first
    std::string music;
    std::optional<std::string> backup;
    int secondStatus;
    std::string secondError;
};

void PrintTo(const PairCase& pair, std::ostream* out) {
    *out << pair.name;
}

class ConcurrentPairTest : public ConcurrentRunsTest,
                           public ::testing::WithParamInterface<PairCase> {
protected:
    std::vector<std::string> WithChoices(std::vector<std::string> args) const {
        for (std::string& arg : args) {
            arg = arg == "A" ? choiceA : arg == "B" ? choiceB : arg;
        }
        return args;
    }
};

const PairCase kPairCases[] = {
    {.name = "RestoreThenChange",
     .startReplaced = true,
     .first = {"restore", "1"},
     .second = {"change", "1", "A"},
     .music = kStampedA,
     .backup = kStock,
     .secondStatus = 0,
     .secondError = ""},
    {.name = "ChangeThenRestore",
     .startReplaced = true,
     .first = {"change", "1", "A"},
     .second = {"restore", "1"},
     .music = kStock,
     .backup = std::nullopt,
     .secondStatus = 0,
     .secondError = ""},
    {.name = "ChangeThenChangeOnAStockSlot",
     .startReplaced = false,
     .first = {"change", "1", "A"},
     .second = {"change", "1", "B"},
     .music = kChoiceB,
     .backup = kStock,
     .secondStatus = 0,
     .secondError = ""},
    {.name = "RestoreThenRestore",
     .startReplaced = true,
     .first = {"restore", "1"},
     .second = {"restore", "1"},
     .music = kStock,
     .backup = std::nullopt,
     .secondStatus = 1,
     .secondError = std::string(core::kNoBackupMessage) + "\n"},
};

TEST_P(ConcurrentPairTest, TheSecondRunFindsTheSlotAsTheFirstLeftIt) {
    const PairCase& c = GetParam();
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        c.startReplaced ? StartReplaced() : StartStock();
        const auto [first, second] = RunPair(WithChoices(c.first), WithChoices(c.second), 250ms);
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(second.status, c.secondStatus) << second.err;
        EXPECT_EQ(second.err, c.secondError);
        ExpectSlotWhole();
        EXPECT_TRUE(TempGameFolder::Read(game.Music(kStem)) == c.music);
        EXPECT_TRUE(Backup() == c.backup);
        EXPECT_EQ(OtherNames(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ConcurrentPairTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConcurrentRunsTest, ASecondRunThatCannotHaveTheLockInTimeSaysSoAndChangesNothing) {
    for (const std::vector<std::string>& second : {std::vector<std::string>{"change", "1", choiceB},
                                                   std::vector<std::string>{"restore", "1"}}) {
        SCOPED_TRACE(second[0]);
        StartStock();
        const auto [first, refused] =
            RunPair({"change", "1", choiceA}, second, 1000ms, {{kBoundVariable, "100"}});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, kLockMessage);
        EXPECT_EQ(refused.out, "");
        // The slot is as the first run alone leaves it.
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_TRUE(TempGameFolder::Read(game.Music(kStem)) == kStampedA);
        EXPECT_TRUE(Backup() == kStock);
        EXPECT_EQ(OtherNames(), std::vector<std::string>{});
    }
}

TEST_F(ConcurrentRunsTest, ARunKilledAtItsDecisionLetsTheWaitingRunThroughAndLosesNothing) {
    StartStock();
    const auto start = Clock::now();
    ChildProgram killed(Command({"change", "1", choiceA}), firstOutput.Path(),
                        {{kPauseVariable, "5000"}});
    ASSERT_TRUE(WaitUntilLocked(killed));
    ChildProgram waiting(Command({"change", "1", choiceB}), secondOutput.Path());
    // The second run starts and waits for the lock while the first holds it.
    std::this_thread::sleep_for(150ms);
    killed.Kill(SIGKILL);
    EXPECT_EQ(killed.Wait().status, 128 + SIGKILL);
    const ProgramResult second = waiting.Wait();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    // The kill let the lock go: the second run did not wait for the first one's pause to end.
    EXPECT_LT(Clock::now() - start, 4s);
    ExpectSlotWhole();
    EXPECT_TRUE(TempGameFolder::Read(game.Music(kStem)) == kChoiceB);
    EXPECT_TRUE(Backup() == kStock);

    // Whatever the kill left is a copy named for the slot's files, never taken for a music file,
    // and the next operation on the slot removes it.
    const std::string suffix = host::kStagingSuffix;
    for (const std::string& name : OtherNames()) {
        EXPECT_TRUE(name.starts_with(kStem + ".") && name.ends_with(suffix)) << name;
    }
    const ProgramResult list = ChildProgram(Command({"list"}), secondOutput.Path()).Wait();
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("01  2  Second - Song\n"), std::string::npos) << list.out;
    const ProgramResult restore =
        ChildProgram(Command({"restore", "1"}), secondOutput.Path()).Wait();
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_TRUE(TempGameFolder::Read(game.Music(kStem)) == kStock);
    EXPECT_EQ(OtherNames(), std::vector<std::string>{});
}

}  // namespace
