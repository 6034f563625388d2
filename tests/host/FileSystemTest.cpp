/*
 * Runs host::NativeFileSystem against real files in a temporary music folder and checks reads at a
 * position, replacement of a file through a staged copy, and the lock that keeps two runs apart. A
 * staged copy lies beside its target under a name of its own: StageCopy fills it, WriteAt may
 * change it, Commit or CommitNew gives it the target's name, and dropping it uncommitted deletes
 * it. Many tests end by listing the folder, where a copy left behind would show. Failures are
 * expected as host::FileError, often with both code and text compared, because callers may use
 * either.
 */
#include "host/NativeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/LockHeldElsewhere.h"
#include "fakes/PlatformFacts.h"
#include "fakes/TempGameFolder.h"
#include "fakes/WaitFor.h"
#include "host/FailureText.h"

namespace {

using fakes::LockHeldElsewhere;
using fakes::TempGameFolder;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What every platform's file system does alike; what only one does is tested beside its back end
// (tests/host/posix/PosixFileSystemTest.cpp, tests/host/win32/WinFileSystemTest.cpp).
class FileSystemTest : public ::testing::Test {
protected:
    // Joins with the platform's own separator, since the failure texts are compared byte for byte
    // with paths built here.
    std::string In(const std::string& name) const {
        return folder.MusicDir() + fakes::kSeparator + name;
    }

    // Paths, each with whether it names a file that opens for reading; the files among them are
    // empty.
    std::vector<std::pair<std::string, bool>> ExistenceCases() {
        // The file has to be there for the last two rows to mean anything: one uses it as if it
        // were a folder, the other would name it if the path were cut at its NUL byte.
        TempGameFolder::Put(In("empty.mus"), "");
        return {
            {In("empty.mus"), true},
            {In("missing.mus"), false},
            {folder.MusicDir(), false},
            {"", false},
            {In("empty.mus") + fakes::kSeparator + "below", false},
            {In("empty.mus") + '\0' + "below", false},
        };
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty music folder and
    // nothing carries over.
    TempGameFolder folder;
    // This one has no callback. Tests that must act in the middle of a copy build their own
    // NativeFileSystem with one.
    host::NativeFileSystem files;
};

TEST_F(FileSystemTest, FileExistsOnlyForFilesThatOpenForReading) {
    for (const auto& [path, exists] : ExistenceCases()) {
        EXPECT_EQ(files.FileExists(path), exists) << path;
    }
}

TEST_F(FileSystemTest, TryOpenReadOpensExactlyTheFilesThatExist) {
    for (const auto& [path, exists] : ExistenceCases()) {
        // A path that cannot be opened gives null here, where OpenRead throws, so the folder, the
        // empty path and the NUL path need no catch.
        const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(path);
        ASSERT_EQ(file != nullptr, exists) << path;
        if (file) {
            EXPECT_EQ(file->Length(), 0u) << path;
        }
    }
    // The length and the bytes are those of the file that was opened, even once it is gone.
    TempGameFolder::Put(In("a.mus"), "0123456789");
    const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(In("a.mus"));
    ASSERT_NE(file, nullptr);
    // This overload of remove throws if the system refuses, so the line also shows that a file
    // held open for reading can still be deleted.
    std::filesystem::remove(In("a.mus"));
    EXPECT_EQ(file->Length(), 10u);
    char buffer[4] = {};
    // Ten bytes less the first six leave four, which fill the buffer exactly.
    EXPECT_EQ(file->ReadAt(6, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
}

TEST_F(FileSystemTest, ReadsLengthsAndBytesAtPositions) {
    TempGameFolder::Put(In("a.mus"), "0123456789");
    EXPECT_EQ(files.FileLength(In("a.mus")), 10u);
    auto file = files.OpenRead(In("a.mus"));
    char buffer[8] = {};
    // Only 10 - 7 = 3 bytes are left, so a request for 8 is cut short and the count tells the
    // caller how much of the buffer holds data.
    EXPECT_EQ(file->ReadAt(7, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    // A position past the end reads nothing and is no failure.
    EXPECT_EQ(file->ReadAt(20, buffer, sizeof buffer), 0u);
}

TEST_F(FileSystemTest, FailuresCarryTheOperationThePathAndTheReason) {
    try {
        files.FileLength(In("missing.mus"));
        FAIL() << "no failure";
    } catch (const host::FileError& failure) {
        // The code is compared with a portable kind, which fits errno values and Windows error
        // codes alike. The text carries the system's own words, so its ending comes from the
        // platform's facts.
        EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(std::string(failure.what()),
                  "Cannot open \"" + In("missing.mus") + "\": " + fakes::NoSuchFileReason());
    }
    // A folder exists but cannot be read as a file, so OpenRead and RequireFile must refuse it
    // just as they refuse a missing name.
    EXPECT_THROW(files.OpenRead(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.RemoveFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.StageCopy(In("missing.mus"), In("b.mus")), host::FileError);
    // The failed StageCopy must leave neither an empty copy nor a "b.mus".
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{});
}

TEST_F(FileSystemTest, APathWithANulByteIsRefusedAndTheFileBeforeTheByteIsKept) {
    // The system would take the path only up to the NUL byte, and so delete or overwrite "victim".
    TempGameFolder::Put(In("victim"), "kept");
    TempGameFolder::Put(In("new.mp3"), "new");
    // The std::string keeps the whole path, NUL byte included, while a C string made from it would
    // end at "victim", a file that exists.
    const std::string nul = In("victim") + '\0' + fakes::kSeparator + "orbit.mus";
    // One text serves all the calls below: the refusal names the path and not the operation that
    // was asked for.
    const std::string refused = "Cannot use the path \"" + In("victim") +
                                "\": The path holds a NUL byte after the part shown";
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // StageCopy and RemoveStaleCopies take two paths, so each is tried with the NUL byte in either
    // one. "StageCopy to it" also commits, so that a path wrongly accepted would show its damage
    // in the checks after the call.
    const Case cases[] = {
        {"FileLength", [&] { files.FileLength(nul); }},
        {"OpenRead", [&] { files.OpenRead(nul); }},
        {"StageCopy from it", [&] { files.StageCopy(nul, In("copy.mus")); }},
        {"StageCopy to it", [&] { files.StageCopy(In("new.mp3"), nul)->Commit(); }},
        {"RemoveStaleCopies beside it", [&] { files.RemoveStaleCopies(nul, ""); }},
        {"RemoveStaleCopies sparing it", [&] { files.RemoveStaleCopies(In("new.mp3"), nul); }},
        {"LockFolder", [&] { files.LockFolder(nul, 0ms); }},
        {"RequireFile", [&] { files.RequireFile(nul); }},
        {"RemoveFile", [&] { files.RemoveFile(nul); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            test.call();
            ADD_FAILURE() << "a path with a NUL byte was taken";
        } catch (const host::FileError& failure) {
            EXPECT_EQ(std::string(failure.what()), refused);
            EXPECT_EQ(failure.code(), host::FileFault::PathHoldsNul);
        }
        // Checked after each call and not once at the end, so that the trace names the call that
        // did the harm.
        EXPECT_EQ(TempGameFolder::Read(In("victim")), "kept");
        EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "victim"}));
    }
    // A question about existence has a plain answer for such a path: false, with no exception.
    EXPECT_FALSE(files.FileExists(nul));
}

TEST_F(FileSystemTest, AStagedCopyReplacesItsTargetOnlyOnCommit) {
    const std::string source(300000, 'n');
    TempGameFolder::Put(In("new.mp3"), source);
    TempGameFolder::Put(In("slot.mus"), "old");
    {
        // The copy is complete when StageCopy returns: its bytes can be read at its own path while
        // the target still holds the old ones.
        auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
        EXPECT_EQ(copy->Length(), source.size());
        EXPECT_EQ(TempGameFolder::Read(copy->Path()), source);
        EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
        // Dropped without a commit: the copy goes, the target stays.
    }
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");

    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    // Writing at the current length makes the copy longer, and writing at 0 overwrites in place.
    // From 300000 bytes this gives "x", 299999 times "n", then "TAG": 300003 bytes.
    copy->WriteAt(source.size(), "TAG");
    copy->WriteAt(0, "x");
    copy->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "x" + source.substr(1) + "TAG");
    // The writes went to the copy, so the source keeps its first byte and its length.
    EXPECT_EQ(TempGameFolder::Read(In("new.mp3")), source);
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(FileSystemTest, AFileCopiedOntoItselfIsKept) {
    TempGameFolder::Put(In("slot.mus"), "same bytes");
    // Opening the target for writing first would empty the source as well. The whole copy is made
    // before the target's name is touched, so the bytes survive.
    files.StageCopy(In("slot.mus"), In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "same bytes");
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{"slot.mus"});
}

TEST_F(FileSystemTest, AStaleCopyIsRemovedAndALeftoverNeverBlocksStaging) {
    TempGameFolder::Put(In("slot.mus"), "old");
    TempGameFolder::Put(In("slot.mus") + host::kStagingSuffix, "left by a kill");
    TempGameFolder::Put(In("new.mp3"), "new");
    files.StageCopy(In("new.mp3"), In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "new");
    // The copy was made under a name of its own; the leftover waits for RemoveStaleCopies.
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus") + host::kStagingSuffix), "left by a kill");

    // The slot's copies left by any process go; every other name stays.
    struct Name {
        std::string name;
        bool stale;
    };
    // A stale name is the target's name, a dot, two numbers joined by a dash, and the suffix. The
    // second row uses the largest unsigned 64-bit number; the fourth has one number only and
    // stays.
    const std::vector<Name> names = {
        {"slot.mus.4711-3.grvx3tmp", true},
        {"slot.mus.1-18446744073709551615.grvx3tmp", true},
        {"slot.orig.mus.4711-3.grvx3tmp", false},  // a copy for another target
        {"slot.mus.4711.grvx3tmp", false},
        {"slot.mus.4711-3.grvx3tmp.mp3", false},
    };
    // "slot.mus.grvx3tmp" from above is not in this list: the target's name with the bare suffix
    // counts as a stale copy too.
    std::vector<std::string> kept = {"new.mp3", "slot.mus"};
    for (const Name& name : names) {
        TempGameFolder::Put(In(name.name), "a file");
        if (!name.stale) {
            kept.push_back(name.name);
        }
    }
    // The names were added in the table's order, while the folder's listing is compared as a
    // sorted one.
    std::sort(kept.begin(), kept.end());
    // The empty second path means that there is no file to spare.
    files.RemoveStaleCopies(In("slot.mus"), "");
    // A target that has neither a file nor copies is no failure, and the call removes nothing.
    files.RemoveStaleCopies(In("nothing.mus"), "");
    EXPECT_EQ(folder.MusicFolderNames(), kept);
}

TEST_F(FileSystemTest, EachStagedCopyHasANameOfItsOwn) {
    // Two copies for one target at once, as two runs on one slot make them: neither touches the
    // other's, and each commit puts in its own whole copy.
    TempGameFolder::Put(In("first.mp3"), "first");
    TempGameFolder::Put(In("second.mp3"), "second");
    // Both copies are staged before either is committed, and the target does not exist yet, so
    // staging does not depend on it.
    auto first = files.StageCopy(In("first.mp3"), In("slot.mus"));
    auto second = files.StageCopy(In("second.mp3"), In("slot.mus"));
    EXPECT_NE(first->Path(), second->Path());
    // The expected start includes the folder, so the copy lies beside its target. The start and
    // the suffix together are also what RemoveStaleCopies goes by to find copies left behind.
    for (const auto* copy : {first.get(), second.get()}) {
        const std::string& path = copy->Path();
        EXPECT_EQ(path.rfind(In("slot.mus."), 0), 0u) << path;
        // The size is compared first because the subtraction on the next line would wrap around
        // for a path shorter than the suffix.
        EXPECT_TRUE(path.size() > std::strlen(host::kStagingSuffix) &&
                    path.compare(path.size() - std::strlen(host::kStagingSuffix), std::string::npos,
                                 host::kStagingSuffix) == 0)
            << path;
    }
    first->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "first");
    EXPECT_EQ(TempGameFolder::Read(second->Path()), "second");
    // The second commit replaces the file that the first put in: the last one to commit wins.
    second->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "second");
    EXPECT_EQ(folder.MusicFolderNames(),
              (std::vector<std::string>{"first.mp3", "second.mp3", "slot.mus"}));
}

TEST_F(FileSystemTest, TheFileToBeCopiedIsKeptWhateverItsName) {
    // A user's file may carry a name of the slot's copies, itself or through a link to it.
    const std::string chosen = In("slot.mus") + host::kStagingSuffix;
    TempGameFolder::Put(chosen, "chosen");
    // A hard link is a second name for the same file. RemoveStaleCopies is given only `chosen`, so
    // to spare this name it must compare the files and not their paths.
    std::filesystem::create_hard_link(chosen, In("slot.mus.7-1.grvx3tmp"));
    const std::vector<std::string> kept = {"slot.mus.7-1.grvx3tmp", "slot.mus.grvx3tmp"};
    // A true leftover beside the two spared names, which shows that the call still removes
    // something.
    TempGameFolder::Put(In("slot.mus.7-3.grvx3tmp"), "left by a kill");
    files.RemoveStaleCopies(In("slot.mus"), chosen);
    EXPECT_EQ(folder.MusicFolderNames(), kept);

    // The source looks like a staged copy of this very target, yet the commit must not use it up:
    // afterwards both names hold the bytes.
    files.StageCopy(chosen, In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "chosen");
    EXPECT_EQ(TempGameFolder::Read(chosen), "chosen");
}

TEST_F(FileSystemTest, ASourceThatChangesWhileItIsCopiedFailsTheCopyAndChangesNothing) {
    // The source is changed once, when the copy has read `at` bytes of it: before the first piece,
    // or after the last, when the copy reads on to find its end.
    constexpr std::uint64_t kLength = 300000;
    struct Case {
        const char* name;
        std::uint64_t at;
        std::uint64_t newLength;
    };
    // With `at` 0 the change comes at the callback's first call, with 300000 once every byte is
    // counted. In the late rows all the original bytes were read, so a count of them alone would
    // find nothing wrong; the last row adds a single byte.
    const Case cases[] = {
        {"shortened before it is read", 0, kLength / 2},
        {"emptied before it is read", 0, 0},
        {"shortened once it is read", kLength, kLength / 2},
        {"lengthened before it is read", 0, kLength + 1000},
        {"lengthened once it is read", kLength, kLength + 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempGameFolder::Put(In("new.mp3"), std::string(kLength, 'n'));
        TempGameFolder::Put(In("slot.mus"), "old");
        // The callback may run many times during a copy, and the flag keeps the change to one.
        bool changed = false;
        host::NativeFileSystem watched([&](std::uint64_t copied) {
            if (!changed && copied >= test.at) {
                changed = true;
                std::filesystem::resize_file(In("new.mp3"), test.newLength);
            }
        });
        try {
            // Staging and committing share the try block, so the failure may come from either, as
            // long as the target is never replaced.
            watched.StageCopy(In("new.mp3"), In("slot.mus"))->Commit();
            ADD_FAILURE() << "a copy of a changing file was put in";
        } catch (const host::FileError& failure) {
            EXPECT_EQ(failure.code(), host::FileFault::ChangedWhileCopied);
            EXPECT_EQ(std::string(failure.what()),
                      "Cannot copy \"" + In("new.mp3") + "\" to \"" + In("slot.mus") +
                          "\": The file changed while it was being copied");
        }
        // Shows that the copy got as far as `at`, so the failure above came after the change and
        // not before it.
        EXPECT_TRUE(changed);
        EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
        EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
    }

    // A source left as it is copies whole, watched all the same.
    TempGameFolder::Put(In("new.mp3"), std::string(kLength, 'n'));
    // A callback that does nothing: it is the change that fails a copy, not the watching.
    host::NativeFileSystem watched([](std::uint64_t) {});
    watched.StageCopy(In("new.mp3"), In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), std::string(kLength, 'n'));
}

// Work given alongside a copy runs on the caller's thread while the copy is made: each side waits
// until it sees the other begun, which a copy made before or after the work never lets happen.
TEST_F(FileSystemTest, WorkAlongsideACopyRunsOnTheCallersThreadWhileTheCopyIsMade) {
    const std::string bytes(3 << 20, 'n');
    TempGameFolder::Put(In("new.mp3"), bytes);
    TempGameFolder::Put(In("slot.mus"), "old");
    // Each flag is set on one thread while the other thread polls it, so both are atomic. The
    // plain results beside them are read after the call has returned.
    std::atomic<bool> copying = false;
    std::atomic<bool> working = false;
    bool copySawWork = false;
    host::NativeFileSystem watched([&](std::uint64_t) {
        // exchange returns the old value, so the first call alone sees false and waits; later
        // calls pass straight through.
        if (!copying.exchange(true)) {
            copySawWork = fakes::WaitFor([&] { return working.load(); });
        }
    });
    std::thread::id workThread;
    bool workSawCopy = false;
    auto copy = watched.StageCopyAlongside(In("new.mp3"), In("slot.mus"), [&] {
        workThread = std::this_thread::get_id();
        // Each side sets its own flag before it waits for the other's. In the opposite order both
        // would wait for a signal that neither had given.
        working = true;
        workSawCopy = fakes::WaitFor([&] { return copying.load(); });
    });
    EXPECT_TRUE(copySawWork);
    EXPECT_TRUE(workSawCopy);
    EXPECT_EQ(workThread, std::this_thread::get_id());
    copy->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), bytes);
}

// Work that throws takes the copy with it; a copy that fails is told once the work is done.
TEST_F(FileSystemTest, AFailureAlongsideACopyOrOfItLeavesNoCopy) {
    TempGameFolder::Put(In("new.mp3"), std::string(1 << 20, 'n'));
    TempGameFolder::Put(In("slot.mus"), "old");
    // The work's own exception reaches the caller with its type unchanged, not wrapped in a
    // FileError.
    EXPECT_THROW(files.StageCopyAlongside(In("new.mp3"), In("slot.mus"),
                                          [] { throw std::runtime_error("the work failed"); }),
                 std::runtime_error);
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));

    // Cuts the file from 1048576 bytes to 1000 at the first call; later calls set the same length
    // again and change nothing.
    host::NativeFileSystem shortening(
        [&](std::uint64_t) { std::filesystem::resize_file(In("new.mp3"), 1000); });
    bool workDone = false;
    try {
        shortening.StageCopyAlongside(In("new.mp3"), In("slot.mus"), [&] { workDone = true; });
        ADD_FAILURE() << "a copy of a changing file was staged";
    } catch (const host::FileError& failure) {
        EXPECT_EQ(failure.code(), host::FileFault::ChangedWhileCopied);
    }
    EXPECT_TRUE(workDone);
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(FileSystemTest, ACommitThatCannotRenameLeavesTheTargetAndNoCopy) {
    TempGameFolder::Put(In("new.mp3"), "new");
    // A folder that holds another folder now has the target's name, and a file cannot be renamed
    // over that.
    const std::string inside = In("slot.mus") + fakes::kSeparator + "inside";
    std::filesystem::create_directories(inside);
    // Outside the EXPECT_THROW on purpose: staging succeeds although the target is a folder, and
    // the commit is what fails.
    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    EXPECT_THROW(copy->Commit(), host::FileError);
    // The copy is dropped before the folder is listed, since its removal may wait until then.
    copy.reset();
    EXPECT_TRUE(std::filesystem::is_directory(inside));
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

// What may hold a name in a music folder besides an ordinary file, each made by `make` at `path`
// with anything it leads to in `outside`, a folder apart from the music folder.
struct NameTaker {
    const char* name;
    std::function<void(const std::string& path, const std::string& outside)> make;
};

std::vector<NameTaker> NameTakers() {
    std::vector<NameTaker> takers = {
        {"a folder", [](const std::string& path,
                        const std::string&) { std::filesystem::create_directory(path); }},
    };
    // Where links and pipes cannot be made, the folder is the one case left, and the tests using
    // this list still run.
    if (!fakes::kLinksAndPipes) {
        return takers;
    }
    takers.push_back(
        {"a link to a file outside", [](const std::string& path, const std::string& outside) {
             // The file has known contents, so that a write through the link would show when the
             // outside folder is compared.
             TempGameFolder::Put(outside + "/target", "not to be touched");
             std::filesystem::create_symlink(outside + "/target", path);
         }});
    takers.push_back(
        {"a link that leads nowhere", [](const std::string& path, const std::string& outside) {
             // Creating a file through this link would make "nothing" in the outside folder, which
             // the comparison there would find.
             std::filesystem::create_symlink(outside + "/nothing", path);
         }});
    takers.push_back({"a pipe", [](const std::string& path, const std::string&) {
                          // A failed ASSERT leaves this function only, not the test that called
                          // it. Opening a pipe can block until its other end is opened, so code
                          // that opened the name without a look at its kind could hang.
                          ASSERT_TRUE(fakes::MakeFifo(path));
                      }});
    return takers;
}

TEST_F(FileSystemTest, ACommitToANewNameNeverReplacesWhatHoldsIt) {
    TempGameFolder::Put(In("slot.mus"), "the slot's file");
    // The name is free this first time, so CommitNew succeeds and leaves the file that the later
    // attempts must not replace.
    files.StageCopy(In("slot.mus"), In("slot.orig.mus"))->CommitNew();
    EXPECT_EQ(TempGameFolder::Read(In("slot.orig.mus")), "the slot's file");

    // A file there, a folder or a link: each stays as it is, and no copy is left.
    TempGameFolder::Put(In("slot.mus"), "a later file");
    // Expects CommitNew to fail while something holds "slot.orig.mus". `outside` is the folder
    // that must come out unchanged; the first call passes the game folder itself.
    auto refused = [&](const std::string& outside) {
        const auto outsideBefore = TempGameFolder::Tree(outside);
        // Staged after the tree was recorded: in the first call the copy lies inside that tree and
        // would otherwise be counted as part of it.
        auto copy = files.StageCopy(In("slot.mus"), In("slot.orig.mus"));
        try {
            copy->CommitNew();
            ADD_FAILURE() << "the name was taken over";
        } catch (const host::FileError& failure) {
            // The exact kind is asked for only where failures carry errno values; elsewhere the
            // start of the text is the check.
            if (fakes::kLinksAndPipes) {
                EXPECT_EQ(failure.code(), std::errc::file_exists) << failure.what();
            }
            const std::string copying =
                "Cannot copy \"" + In("slot.mus") + "\" to \"" + In("slot.orig.mus") + "\": ";
            // rfind from position 0 asks whether the text starts this way. It must name the source
            // and the target, not the copy's own name, and the system's reason after it is left
            // open.
            EXPECT_EQ(std::string(failure.what()).rfind(copying, 0), 0u) << failure.what();
        }
        copy.reset();
        EXPECT_EQ(folder.MusicFolderNames(),
                  (std::vector<std::string>{"slot.mus", "slot.orig.mus"}));
        EXPECT_TRUE(TempGameFolder::Tree(outside) == outsideBefore);
    };
    refused(folder.Path());
    EXPECT_EQ(TempGameFolder::Read(In("slot.orig.mus")), "the slot's file");
    for (const NameTaker& taker : NameTakers()) {
        SCOPED_TRACE(taker.name);
        fakes::ScratchFolder outside;
        // Frees the name for the next holder. For a link this removes the link itself and not what
        // it leads to.
        std::filesystem::remove(In("slot.orig.mus"));
        taker.make(In("slot.orig.mus"), outside.Path());
        refused(outside.Path());
    }
}

TEST_F(FileSystemTest, ALockNameThatHoldsNoOrdinaryFileIsReportedAndLeftAlone) {
    const std::string lockFile = In(host::kLockFileName);
    for (const NameTaker& taker : NameTakers()) {
        SCOPED_TRACE(taker.name);
        fakes::ScratchFolder outside;
        taker.make(lockFile, outside.Path());
        // Recorded after `make`, which may itself have put a file in the outside folder.
        const auto outsideBefore = TempGameFolder::Tree(outside.Path());
        try {
            files.LockFolder(folder.MusicDir(), 0ms);
            ADD_FAILURE() << "locked";
        } catch (const host::FileError& failure) {
            EXPECT_EQ(failure.code(), host::FileFault::LockNotOrdinaryFile);
            EXPECT_EQ(std::string(failure.what()),
                      "Cannot lock \"" + lockFile +
                          "\": It is not an ordinary file; remove it and try again");
        }
        // Only the user removes it; nothing it leads to is made or opened.
        EXPECT_TRUE(TempGameFolder::Exists(lockFile));
        // Following the link to nowhere while creating the lock file would have left a new file
        // here.
        EXPECT_TRUE(TempGameFolder::Tree(outside.Path()) == outsideBefore);
        EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{host::kLockFileName});
        // The name has to be free again before the next holder is made.
        std::filesystem::remove(lockFile);
    }
}

TEST_F(FileSystemTest, ALockHeldElsewhereIsWaitedForAndTakenOnceReleased) {
    // Declared outside the block, so that the lock taken inside it outlives `other`.
    std::unique_ptr<host::FolderLock> lock;
    {
        LockHeldElsewhere other(folder.MusicDir(), 300ms);
        ASSERT_TRUE(other.Taken());
        const auto start = Clock::now();
        lock = files.LockFolder(folder.MusicDir(), 20s);
        // The other's 300 ms began before `start` was read, so a little of that time may be gone
        // already; 200 ms leaves room for it. The bound of 20 s is long enough for a slow machine.
        EXPECT_GE(Clock::now() - start, 200ms) << "taken while the other held it";
    }
    EXPECT_NE(lock, nullptr);
    // Now this one keeps the other out, until it is released.
    EXPECT_FALSE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
    lock.reset();
    EXPECT_TRUE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
}

TEST_F(FileSystemTest, ALockHeldPastTheBoundFailsSayingAnotherRunIsOn) {
    // Held for much longer than either bound below, so that it cannot run out during the test.
    LockHeldElsewhere other(folder.MusicDir(), 20s);
    ASSERT_TRUE(other.Taken());
    for (const auto bound : {0ms, 200ms}) {
        SCOPED_TRACE(bound.count());
        const auto start = Clock::now();
        try {
            files.LockFolder(folder.MusicDir(), bound);
            ADD_FAILURE() << "a lock held elsewhere was taken";
        } catch (const host::FileError& failure) {
            // Unlike the other lock failures, this text has no "Cannot lock" and no path: the
            // reason is the whole message.
            EXPECT_EQ(std::string(failure.what()),
                      "Another change or restore of this game is running. Try again when it has "
                      "ended.");
            EXPECT_EQ(failure.code(), host::FileFault::AnotherChangeRunning);
        }
        // The call may not give up early. With a bound of 0 this holds for any time, and the case
        // shows that a held lock fails even without waiting.
        EXPECT_GE(Clock::now() - start, bound);
    }
}

TEST_F(FileSystemTest, TheLockFileStaysReadableToAll) {
    // A separator at the end of the folder's path must lead to the same lock file. The reset
    // releases the lock at once.
    files.LockFolder(folder.MusicDir() + fakes::kSeparator, 0ms).reset();
    // The file stays after the release, with nothing in it, so its presence does not mean that the
    // folder is locked.
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{host::kLockFileName});
    EXPECT_EQ(TempGameFolder::Read(In(host::kLockFileName)), "");
    // A later holder takes the lock on the file that was left, and makes no second one.
    EXPECT_TRUE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{host::kLockFileName});
}

TEST_F(FileSystemTest, ALockFileThatCannotBeMadeIsAFailureNamingIt) {
    const std::string missing = In("missing");
    const std::string lockFile = missing + fakes::kSeparator + host::kLockFileName;
    try {
        files.LockFolder(missing, 0ms);
        FAIL() << "no failure";
    } catch (const host::FileError& failure) {
        EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory) << failure.what();
        // The reason is taken from the failure itself, because Windows words a missing folder
        // differently from a missing file.
        EXPECT_EQ(std::string(failure.what()),
                  "Cannot open \"" + lockFile + "\": " + failure.code().message());
    }
    // LockFolder makes the lock file but never the folder it belongs in.
    EXPECT_FALSE(TempGameFolder::Exists(missing));
}

}  // namespace
