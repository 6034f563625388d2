// Replace and restore killed or stopped at any moment. The command-line program copies a 200 MB
// replacement into a slot, or puts the stock file back, and is killed with SIGKILL at many points
// of its run. Every time, the slot's music file is whole, the old file or the new one; the backup
// is absent or the whole stock file; a copy the kill left behind is never taken for a music file,
// and the next command on the slot removes it. Stopped with SIGINT, SIGTERM or SIGHUP instead, the
// program removes its copy itself before it ends. The files lie beside the build, not in a /tmp
// that may be held in memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/ChildProgram.h"
#include "fakes/Mp3Frames.h"
#include "fakes/TempGameFolder.h"
#include "host/posix/PosixFileSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
using fakes::ChildProgram;
using fakes::ScratchFolder;
using fakes::TempGameFolder;

constexpr int kSlot = 0;
constexpr std::uint64_t kLargeSize = 200'000'000;
constexpr std::size_t kChunk = std::size_t{1} << 20;

// The length and a hash of a file's bytes: enough to tell whole files apart without holding
// 200 MB of each.
struct Digest {
    std::uint64_t length = 0;
    std::size_t hash = 0;
    bool operator==(const Digest&) const = default;
};

// The digest of a file's first `limit` bytes; nothing when the file cannot be opened.
std::optional<Digest> DigestOf(const std::string& path, std::uint64_t limit = UINT64_MAX) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    Digest digest;
    std::string buffer(kChunk, '\0');
    while (digest.length < limit) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - digest.length));
        const ssize_t got = ::read(fd, buffer.data(), wanted);
        if (got <= 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(got);
        digest.hash = digest.hash * 1099511628211u ^
                      std::hash<std::string_view>{}(std::string_view(buffer.data(), size));
        digest.length += size;
    }
    ::close(fd);
    return digest;
}

// Writes `length` bytes in which every 8-byte word depends on its position and on `seed`, so that
// no part of one file looks like another part of it or of another file.
void PutPatterned(const std::string& path, std::uint64_t length, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> words(kChunk / 8);
    for (std::uint64_t offset = 0; offset < length; offset += kChunk) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = (offset / 8 + i + 1) * 0x9E3779B97F4A7C15u ^ seed;
        }
        out.write(reinterpret_cast<const char*>(words.data()),
                  static_cast<std::streamsize>(std::min<std::uint64_t>(kChunk, length - offset)));
    }
    ASSERT_TRUE(out.good()) << path;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file kept whole beside the game folder, which the slot's files are made from.
struct Model {
    std::string path;
    Digest digest;
    std::string name;  // the slot's name while its music file holds this file

    // True when `path` holds this file byte for byte. A link to the model holds it without
    // reading 200 MB; the models themselves are checked at the end.
    bool HeldBy(const std::string& other) const {
        struct stat status {};
        if (::stat(other.c_str(), &status) != 0 ||
            static_cast<std::uint64_t>(status.st_size) != digest.length) {
            return false;
        }
        return SameFile(other, path) || DigestOf(other) == digest;
    }
};

void Link(const std::string& from, const std::string& to) {
    std::filesystem::remove(to);
    ASSERT_EQ(::link(from.c_str(), to.c_str()), 0) << to;
}

std::vector<Clock::duration> KillTimes(Clock::duration length, int spread) {
    using namespace std::chrono_literals;
    std::vector<Clock::duration> times = {0ms, 200us, 2ms};
    for (int i = 1; i <= spread; ++i) {
        times.push_back(length * i / (spread + 1));
    }
    for (const int percent : {97, 100, 105}) {
        times.push_back(length * percent / 100);
    }
    return times;
}

double Seconds(Clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

// A game folder beside the build whose slot 1 holds the stock track, a 200 MB MP3 file to put in
// its place, and the programs' commands on them.
class KillSafeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every other slot has a file, so that `list` reports nothing missing. The first command
        // makes the folder's lock file, which stays.
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            allowedNames.insert(core::StemOf(slot) + ".mus");
            if (slot != kSlot) {
                TempGameFolder::Put(game.Music(core::StemOf(slot)), "another slot");
            }
        }
        PutPatterned(chosen, kLargeSize, 2);
        // Its first frames make it MP3 data, which goes in byte for byte.
        {
            std::fstream head(chosen, std::ios::binary | std::ios::in | std::ios::out);
            head << fakes::Mp3Audio('F', 1000);
            ASSERT_TRUE(head.good());
        }
        PutPatterned(stock.path, core::StockSizeOf(kSlot), 1);
        stock.digest = *DigestOf(stock.path);

        // One uninterrupted run of each: how long it takes, and what the replaced slot holds,
        // which is the chosen file followed by the tag stamped with its base name.
        Link(stock.path, music);
        changeTime = Timed(change);
        Link(music, replaced.path);
        replaced.digest = *DigestOf(replaced.path);
        ASSERT_EQ(replaced.digest.length, kLargeSize + 128);
        ASSERT_EQ(DigestOf(replaced.path, kLargeSize), DigestOf(chosen));
        std::string tail(128, '\0');
        std::ifstream(replaced.path, std::ios::binary)
            .seekg(-128, std::ios::end)
            .read(tail.data(), 128);
        ASSERT_EQ(tail, core::StampedTag("new song"));
        ASSERT_TRUE(stock.HeldBy(backup));
        restoreTime = Timed(restore);
        ASSERT_TRUE(stock.HeldBy(music));
        ASSERT_FALSE(TempGameFolder::Exists(backup));
    }

    // A copy that a kill left is named for the music file or the backup, then a part of its own,
    // then the staging suffix, which no music file's name ends with.
    bool IsLeftover(const std::string& name) const {
        const std::string suffix = host::kStagingSuffix;
        auto copyOf = [&](const std::string& target) {
            return name.size() > target.size() + suffix.size() &&
                   name.rfind(target + ".", 0) == 0 &&
                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        return copyOf(stem + ".mus") || copyOf(stem + ".orig.mus");
    }

    std::vector<std::string> Command(std::vector<std::string> args) const {
        args.insert(args.begin(), GRVX3_CLI_PATH);
        args.insert(args.end(), {"--game-folder", game.Path()});
        return args;
    }

    fakes::ProgramResult Run(const std::vector<std::string>& args) const {
        return ChildProgram(args, output.Path()).Wait();
    }

    Clock::duration Timed(const std::vector<std::string>& args) const {
        const auto start = Clock::now();
        EXPECT_EQ(Run(args).status, 0) << args[1];
        return Clock::now() - start;
    }

    const Clock::time_point testStart = Clock::now();
    ScratchFolder scratch{GRVX3_LARGE_FILE_FOLDER, "grvx3-kill-"};
    TempGameFolder game{scratch.Path()};
    ScratchFolder output{scratch.Path(), "output-"};
    const std::string stem = core::StemOf(kSlot);
    const std::string music = game.Music(stem);
    const std::string backup = game.Backup(stem);
    std::set<std::string> allowedNames = {stem + ".orig.mus", host::kLockFileName};
    const std::string chosen = scratch.In("new song.mp3");
    Model stock{scratch.In("stock.mus"), {}, core::TitleOf(kSlot)};
    Model replaced{scratch.In("replaced.mus"), {}, "new song"};
    const std::vector<std::string> change = Command({"change", "1", chosen});
    const std::vector<std::string> restore = Command({"restore", "1"});
    Clock::duration changeTime{};
    Clock::duration restoreTime{};
};

TEST_F(KillSafeTest, AKilledChangeOrRestoreLeavesTheSlotWholeAndItsLeftoversHarmless) {
    struct Operation {
        const char* name;
        const std::vector<std::string>& command;
        Clock::duration time;
        int spread;  // kills spread over the run, besides those at its start and end
        const Model& before;
        const Model& after;
        std::function<void()> reset;
    };
    const Operation operations[] = {
        {"change", change, changeTime, 34, stock, replaced, [&] { Link(stock.path, music); }},
        {"restore", restore, restoreTime, 14, replaced, stock,
         [&] {
             Link(replaced.path, music);
             Link(stock.path, backup);
         }},
    };
    for (const Operation& operation : operations) {
        std::map<std::string, int> outcomes;
        for (const Clock::duration killTime : KillTimes(operation.time, operation.spread)) {
            const std::string when = std::string(operation.name) + " killed after " +
                                     std::to_string(Seconds(killTime)) + " s";
            SCOPED_TRACE(when);
            operation.reset();
            const auto start = Clock::now();
            {
                ChildProgram killed(operation.command, output.Path());
                std::this_thread::sleep_until(start + killTime);
                killed.Kill(SIGKILL);
                killed.Wait();
            }

            const bool musicNew = operation.after.HeldBy(music);
            const bool musicOld = !musicNew && operation.before.HeldBy(music);
            EXPECT_TRUE(musicNew || musicOld) << "the music file is neither the old nor the new";
            const bool backupThere = TempGameFolder::Exists(backup);
            EXPECT_TRUE(!backupThere || stock.HeldBy(backup)) << "the backup is not the stock file";
            // The backup is made before the replacement goes in, and removed only after the stock
            // file is back.
            EXPECT_TRUE(backupThere || (operation.before.path == stock.path ? musicOld : musicNew));
            bool leftover = false;
            for (const std::string& name : game.MusicFolderNames()) {
                const bool isCopy = IsLeftover(name);
                EXPECT_TRUE(isCopy || allowedNames.count(name) == 1) << name;
                leftover = leftover || isCopy;
            }
            ++outcomes[std::string(musicNew ? "new" : "old") + (backupThere ? "+backup" : "") +
                       (leftover ? "+leftover" : "")];

            // The slot is named from its music file, whatever copy lies beside it.
            const fakes::ProgramResult list = Run(Command({"list"}));
            EXPECT_EQ(list.status, 0) << list.err;
            const Model& held = musicNew ? operation.after : operation.before;
            const std::string state = &held == &stock ? "1" : "2";
            EXPECT_NE(list.out.find("01  " + state + "  " + held.name + "\n"), std::string::npos)
                << list.out;

            // The next command on the slot clears what the kill left and brings the stock file
            // back.
            const fakes::ProgramResult next = Run(restore);
            EXPECT_EQ(next.status, backupThere ? 0 : 1) << next.err;
            ASSERT_TRUE(stock.HeldBy(music));
            ASSERT_FALSE(TempGameFolder::Exists(backup));
            ASSERT_EQ(game.MusicFolderNames().size(), std::size_t{core::kSlotCount} + 1);
        }
        std::cout << "[ kills    ] " << operation.name << " (an uninterrupted run takes "
                  << Seconds(operation.time) << " s):";
        for (const auto& [outcome, count] : outcomes) {
            std::cout << " " << outcome << " " << count;
        }
        std::cout << "\n";
    }

    // No command wrote into the files the slot's files were linked to.
    EXPECT_EQ(DigestOf(stock.path), stock.digest);
    EXPECT_EQ(DigestOf(replaced.path), replaced.digest);
    EXPECT_EQ(DigestOf(chosen, kLargeSize), DigestOf(replaced.path, kLargeSize));
    std::cout << "[ kills    ] the whole test took " << Seconds(Clock::now() - testStart) << " s\n";
}

// The signals that ask a program to stop end a change or restore as they end any program, but
// only after the program has removed its staged copy: the slot holds its old file, or the new one
// where the rename came first, and nothing is left beside it.
TEST_F(KillSafeTest, AStoppedChangeOrRestoreRemovesItsCopyAndLeavesTheSlotWhole) {
    // The restore puts a 200 MB backup back: a slot whose first file was that large keeps it.
    auto resetChange = [&] {
        std::filesystem::remove(backup);
        Link(stock.path, music);
    };
    auto resetRestore = [&] {
        Link(stock.path, music);
        Link(replaced.path, backup);
    };
    resetRestore();
    const Clock::duration largeRestoreTime = Timed(restore);
    ASSERT_TRUE(replaced.HeldBy(music));

    struct Operation {
        const char* name;
        const std::vector<std::string>& command;
        Clock::duration time;
        const Model& backupKept;  // the backup while the slot holds its old file
        std::function<void()> reset;
    };
    const Operation operations[] = {
        {"change", change, changeTime, stock, resetChange},
        {"restore", restore, largeRestoreTime, replaced, resetRestore},
    };
    // The part of the slot's own staged copy that is written when the stop is sent, if it is seen.
    auto stagedPart = [&]() -> std::optional<std::uint64_t> {
        for (const std::string& name : game.MusicFolderNames()) {
            if (IsLeftover(name) && name.rfind(stem + ".mus.", 0) == 0) {
                std::error_code gone;
                const auto size = std::filesystem::file_size(game.MusicDir() + "/" + name, gone);
                return gone ? std::nullopt : std::optional<std::uint64_t>(size);
            }
        }
        return std::nullopt;
    };
    const struct {
        int number;
        const char* name;
    } signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

    for (const Operation& operation : operations) {
        std::map<std::string, int> outcomes;
        for (const auto& signal : signals) {
            // First once its copy of the 200 MB file is seen part-way, then spread over the run.
            const std::vector<std::optional<Clock::duration>> stopTimes = {
                std::nullopt, operation.time / 3, operation.time * 2 / 3, operation.time};
            for (const std::optional<Clock::duration>& stopTime : stopTimes) {
                SCOPED_TRACE(std::string(operation.name) + " stopped by " + signal.name +
                             (stopTime ? " after " + std::to_string(Seconds(*stopTime)) + " s"
                                       : " during its copy"));
                operation.reset();
                const auto start = Clock::now();
                ChildProgram stopped(operation.command, output.Path());
                bool partWay = false;
                if (stopTime) {
                    std::this_thread::sleep_until(start + *stopTime);
                } else {
                    const auto deadline = start + operation.time * 3 + std::chrono::seconds(5);
                    std::optional<std::uint64_t> part;
                    while (!(part = stagedPart()) && Clock::now() < deadline &&
                           !stopped.EndsWithin(std::chrono::milliseconds(0))) {
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    }
                    partWay = part && *part > 0 && *part < kLargeSize;
                }
                stopped.Kill(signal.number);
                ASSERT_TRUE(stopped.EndsWithin(std::chrono::seconds(20)))
                    << "the program did not end";
                const int status = stopped.Wait().status;
                EXPECT_TRUE(status == 128 + signal.number || status == 0) << status;

                const bool musicNew = replaced.HeldBy(music);
                const bool musicOld = !musicNew && stock.HeldBy(music);
                EXPECT_TRUE(musicNew || musicOld)
                    << "the music file is neither the old nor the new";
                // Until the copy is whole, the rename cannot have come.
                EXPECT_TRUE(!partWay || musicOld) << "stopped part-way, yet the slot changed";
                EXPECT_TRUE(!musicOld || !TempGameFolder::Exists(backup) ||
                            operation.backupKept.HeldBy(backup));
                for (const std::string& name : game.MusicFolderNames()) {
                    EXPECT_TRUE(allowedNames.count(name) == 1) << name << " is left";
                }
                ++outcomes[std::string(partWay ? "part-way " : "") +
                           (status == 0 ? "ended " : "stopped ") + (musicNew ? "new" : "old")];
            }
        }
        std::cout << "[ stops    ] " << operation.name << " (an uninterrupted run takes "
                  << Seconds(operation.time) << " s):";
        for (const auto& [outcome, count] : outcomes) {
            std::cout << " " << outcome << " " << count << ",";
        }
        std::cout << "\n";
    }
}

}  // namespace
