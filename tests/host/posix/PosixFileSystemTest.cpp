// What only the Linux file system does; what both platforms' do alike is in
// tests/host/FileSystemTest.cpp.
#include "host/posix/PosixFileSystem.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/LockHeldElsewhere.h"
#include "fakes/TempGameFolder.h"

namespace {

using fakes::LockHeldElsewhere;
using fakes::TempGameFolder;
using namespace std::chrono_literals;

class PosixFileSystemTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return folder.MusicDir() + "/" + name; }

    TempGameFolder folder;
    host::PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, ABackslashIsPartOfAFileNameAndNeverAFolder) {
    TempGameFolder::Put(In("back\\slash.mus"), "");
    TempGameFolder::Put(In("empty.mus"), "");
    EXPECT_TRUE(files.FileExists(In("back\\slash.mus")));
    const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(In("back\\slash.mus"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Length(), 0u);

    const std::string backslashed = folder.Path() + "\\data\\music\\empty.mus";
    EXPECT_FALSE(files.FileExists(backslashed));
    EXPECT_EQ(files.TryOpenRead(backslashed), nullptr);
}

TEST_F(PosixFileSystemTest, APipeIsNoFileAndIsAnsweredAtOnce) {
    // Opened for reading, a pipe would wait for a writer.
    ASSERT_EQ(::mkfifo(In("pipe.mus").c_str(), 0600), 0);
    EXPECT_FALSE(files.FileExists(In("pipe.mus")));
    EXPECT_EQ(files.TryOpenRead(In("pipe.mus")), nullptr);
}

TEST_F(PosixFileSystemTest, ASymbolicLinkToTheFileToBeCopiedIsKept) {
    // A link that carries a name of the slot's copies is the user's file too.
    const std::string chosen = In("slot.mus") + host::kStagingSuffix;
    TempGameFolder::Put(chosen, "chosen");
    std::filesystem::create_symlink(chosen, In("slot.mus.7-2.grvx3tmp"));
    TempGameFolder::Put(In("slot.mus.7-3.grvx3tmp"), "left by a kill");
    files.RemoveStaleCopies(In("slot.mus"), chosen);
    EXPECT_EQ(folder.MusicFolderNames(),
              (std::vector<std::string>{"slot.mus.7-2.grvx3tmp", "slot.mus.grvx3tmp"}));
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus.7-2.grvx3tmp")), "chosen");
}

TEST_F(PosixFileSystemTest, TheLockFileIsReadableToAllWhateverTheUmask) {
    // Other users of the game must be able to open it whatever this user's umask.
    const mode_t umask = ::umask(077);
    files.LockFolder(folder.MusicDir() + "/", 0ms).reset();
    ::umask(umask);
    EXPECT_EQ(TempGameFolder::Mode(In(host::kLockFileName)), 0644u);
}

TEST_F(PosixFileSystemTest, ALockFileRemovedWhileARunWaitsIsMadeAnewAndLocked) {
    // So that the next run, which finds the new file, waits too.
    const std::string lockFile = In(host::kLockFileName);
    std::unique_ptr<host::FolderLock> lock;
    {
        LockHeldElsewhere other(folder.MusicDir(), 400ms);
        ASSERT_TRUE(other.Taken());
        std::thread remover([&] {
            std::this_thread::sleep_for(100ms);
            std::filesystem::remove(lockFile);
        });
        lock = files.LockFolder(folder.MusicDir(), 20s);
        remover.join();
    }
    EXPECT_TRUE(TempGameFolder::Exists(lockFile));
    EXPECT_FALSE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
}

}  // namespace
