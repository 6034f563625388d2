/*
 * Runs the POSIX file layer against real files in a temporary game folder: existence checks,
 * positioned reads, error reports and staged copies. The staging tests follow one path: StageCopy
 * makes a separate file, WriteAt may alter it, Commit puts it in the target's place, and dropping
 * the object without a commit removes it. Contents are read back through the folder helper, not
 * through the class under test, and a listing of the folder's names shows that no copy stayed
 * behind.
 */
#include "host/PosixFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fakes/TempGameFolder.h"

namespace {

using fakes::TempGameFolder;

class PosixFileSystemTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return folder.MusicDir() + "/" + name; }

    TempGameFolder folder;
    host::PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, FileExistsOnlyForFilesThatOpenForReading) {
    TempGameFolder::Put(In("empty.mus"), "");
    // Opening a FIFO for reading normally blocks until a writer comes, so a check that opened it
    // plainly would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(In("pipe.mus").c_str(), 0600), 0);
    // The last path treats a regular file as a folder; it must answer false, like the empty path,
    // and not throw.
    const std::pair<std::string, bool> cases[] = {
        {In("empty.mus"), true},
        {folder.Path() + "\\data\\music\\empty.mus", true},  // "\" is the system's separator
        {In("missing.mus"), false},
        {folder.MusicDir(), false},
        {"", false},
        {In("pipe.mus"), false},  // answered at once, never waiting for a writer
        {In("empty.mus/below"), false},
    };
    for (const auto& [path, exists] : cases) {
        EXPECT_EQ(files.FileExists(path), exists) << path;
    }
}

TEST_F(PosixFileSystemTest, ReadsLengthsAndBytesAtPositions) {
    TempGameFolder::Put(In("a.mus"), "0123456789");
    EXPECT_EQ(files.FileLength(In("a.mus")), 10u);
    auto file = files.OpenRead(In("a.mus"));
    char buffer[8] = {};
    // From position 7 of 10 only 3 bytes are left, so a request for 8 comes back short. A position
    // past the end gives 0, not an exception.
    EXPECT_EQ(file->ReadAt(7, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->ReadAt(20, buffer, sizeof buffer), 0u);
}

TEST_F(PosixFileSystemTest, FailuresCarryTheOperationThePathAndTheReason) {
    try {
        files.FileLength(In("missing.mus"));
        // Without this line a call that returned normally would skip the handler, and the test
        // would pass with nothing checked.
        FAIL() << "no failure";
    } catch (const host::FileError& failure) {
        EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(std::string(failure.what()),
                  "Cannot open \"" + In("missing.mus") + "\": " + std::strerror(ENOENT));
    }
    // POSIX lets a folder be opened read-only, so a successful open alone doesn't prove that the
    // path is a file.
    EXPECT_THROW(files.OpenRead(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.DeleteFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.StageCopy(In("missing.mus"), In("b.mus")), host::FileError);
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{});
}

TEST_F(PosixFileSystemTest, AStagedCopyReplacesItsTargetOnlyOnCommit) {
    const std::string source(300000, 'n');
    TempGameFolder::Put(In("new.mp3"), source);
    TempGameFolder::Put(In("slot.mus"), "old");
    {
        auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
        EXPECT_EQ(copy->Length(), source.size());
        EXPECT_EQ(TempGameFolder::Read(copy->Path()), source);
        EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
        // Dropped without a commit: the copy goes, the target stays.
    }
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");

    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    // Writing at the source's length appends, so the copy grows from 300000 to 300003 bytes; the
    // write at 0 then replaces one byte in place.
    copy->WriteAt(source.size(), "TAG");
    copy->WriteAt(0, "x");
    copy->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "x" + source.substr(1) + "TAG");
    EXPECT_EQ(TempGameFolder::Read(In("new.mp3")), source);
    // The copy object is still alive here, so it is Commit, not the destructor, that must have
    // made the staging name go.
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(PosixFileSystemTest, AFileCopiedOntoItselfIsKept) {
    TempGameFolder::Put(In("slot.mus"), "same bytes");
    // The temporary object is destroyed right after Commit, and its cleanup must not take the file
    // that now bears the target's name.
    files.StageCopy(In("slot.mus"), In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "same bytes");
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{"slot.mus"});
}

TEST_F(PosixFileSystemTest, AStaleCopyIsRemovedAndALeftoverNeverBlocksStaging) {
    TempGameFolder::Put(In("slot.mus"), "old");
    TempGameFolder::Put(In("slot.mus") + host::kStagingSuffix, "left by a kill");
    TempGameFolder::Put(In("new.mp3"), "new");
    files.StageCopy(In("new.mp3"), In("slot.mus"))->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "new");

    // Put again so that RemoveStaleCopy surely has a leftover to remove, whatever the commit above
    // did with the first one.
    TempGameFolder::Put(In("slot.mus") + host::kStagingSuffix, "left by a kill");
    files.RemoveStaleCopy(In("slot.mus"));
    files.RemoveStaleCopy(In("nothing.mus"));
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(PosixFileSystemTest, ACommitThatCannotRenameLeavesTheTargetAndNoCopy) {
    TempGameFolder::Put(In("new.mp3"), "new");
    // A file can't be renamed over a folder, so Commit is bound to fail although staging succeeds.
    std::filesystem::create_directories(In("slot.mus/inside"));
    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    EXPECT_THROW(copy->Commit(), host::FileError);
    copy.reset();
    EXPECT_TRUE(std::filesystem::is_directory(In("slot.mus/inside")));
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

}  // namespace
