// What only the Windows file system does; what both platforms' do alike is in
// tests/host/FileSystemTest.cpp.
#include "host/win32/WinFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fakes/LockHeldElsewhere.h"
#include "fakes/TempGameFolder.h"

namespace {

using fakes::LockHeldElsewhere;
using fakes::TempGameFolder;
using namespace std::chrono_literals;

class WinFileSystemTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return folder.MusicDir() + "\\" + name; }

    TempGameFolder folder;
    host::WinFileSystem files;
};

TEST_F(WinFileSystemTest, ReadOnlyAndHiddenFilesOpenForReadingAndABackslashSeparates) {
    TempGameFolder::Put(In("locked.mus"), "");
    ASSERT_TRUE(::SetFileAttributesA(In("locked.mus").c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    TempGameFolder::Put(In("empty.mus"), "");
    for (const std::string& path : {In("locked.mus"), folder.Path() + "\\data\\music\\empty.mus"}) {
        EXPECT_TRUE(files.FileExists(path)) << path;
        const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(path);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(file->Length(), 0u) << path;
    }
}

TEST_F(WinFileSystemTest, ADeviceNameIsNoFileOnDisk) {
    EXPECT_FALSE(files.FileExists("NUL"));
    EXPECT_EQ(files.TryOpenRead("NUL"), nullptr);
}

TEST_F(WinFileSystemTest, AStaleCopyIsRemovedWhateverTheCaseOfItsName) {
    // Windows names ignore case.
    TempGameFolder::Put(In("slot.mus"), "old");
    TempGameFolder::Put(In("SLOT.MUS.4711-4.GRVX3TMP"), "left by a kill");
    files.RemoveStaleCopies(In("slot.mus"), "");
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{"slot.mus"});
}

TEST_F(WinFileSystemTest, NoOneCanRemoveTheLockFileWhileARunHoldsIt) {
    const std::string lockFile = In(host::kLockFileName);
    const auto lock = files.LockFolder(folder.MusicDir(), 0ms);
    EXPECT_FALSE(::DeleteFileA(lockFile.c_str()));
    EXPECT_TRUE(TempGameFolder::Exists(lockFile));
    EXPECT_FALSE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
}

TEST_F(WinFileSystemTest, AMusicFileTheGameHoldsOpenIsNotReplacedAndNoCopyIsLeft) {
    // A running game keeps its music files open without letting them be replaced: the copy is
    // refused at its last step, the slot keeps its file and nothing is left beside it.
    TempGameFolder::Put(In("new.mp3"), "new");
    TempGameFolder::Put(In("slot.mus"), "old");
    const HANDLE game = ::CreateFileA(In("slot.mus").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(game, INVALID_HANDLE_VALUE);
    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    try {
        copy->Commit();
        ADD_FAILURE() << "a music file in use was replaced";
    } catch (const host::FileError& failure) {
        EXPECT_TRUE(failure.code() == std::errc::device_or_resource_busy ||
                    failure.code() == std::errc::permission_denied)
            << failure.what();
        EXPECT_EQ(
            std::string(failure.what()).rfind("Cannot replace \"" + In("slot.mus") + "\": ", 0), 0u)
            << failure.what();
    }
    copy.reset();
    ::CloseHandle(game);
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

}  // namespace
