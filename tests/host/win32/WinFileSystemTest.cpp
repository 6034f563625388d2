// What only the Windows file system does; what both platforms' do alike is in
// tests/host/FileSystemTest.cpp.
#include "host/win32/WinFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/LockHeldElsewhere.h"
#include "fakes/TempGameFolder.h"

namespace {

using fakes::LockHeldElsewhere;
using fakes::TempGameFolder;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test. The tests put files straight on the disk through
// TempGameFolder and then ask `files` about them, so the class under test never prepares its own
// input.
class WinFileSystemTest : public ::testing::Test {
protected:
    // The path of a name in the music folder, joined with "\" and not checked for existence.
    std::string In(const std::string& name) const { return folder.MusicDir() + "\\" + name; }

    TempGameFolder folder;
    host::WinFileSystem files;
};

TEST_F(WinFileSystemTest, ReadOnlyAndHiddenFilesOpenForReadingAndABackslashSeparates) {
    TempGameFolder::Put(In("locked.mus"), "");
    // The attributes go on after the file is written, because Windows refuses to open a read-only
    // file for writing.
    ASSERT_TRUE(::SetFileAttributesA(In("locked.mus").c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    TempGameFolder::Put(In("empty.mus"), "");
    // The second path is spelled from the game folder's root with "\" throughout, and must reach
    // the file that In() put into the music folder.
    for (const std::string& path : {In("locked.mus"), folder.Path() + "\\data\\music\\empty.mus"}) {
        EXPECT_TRUE(files.FileExists(path)) << path;
        const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(path);
        ASSERT_NE(file, nullptr) << path;
        // Both files were written empty, so a length of 0 is a good answer here; a failed open
        // shows as the null pointer refused just above.
        EXPECT_EQ(file->Length(), 0u) << path;
    }
}

// Windows opens "NUL" without an error, so a successful open alone does not prove that a file
// exists. Both calls have to tell the device from a file.
TEST_F(WinFileSystemTest, ADeviceNameIsNoFileOnDisk) {
    EXPECT_FALSE(files.FileExists("NUL"));
    EXPECT_EQ(files.TryOpenRead("NUL"), nullptr);
}

TEST_F(WinFileSystemTest, AStaleCopyIsRemovedWhateverTheCaseOfItsName) {
    // Windows names ignore case.
    TempGameFolder::Put(In("slot.mus"), "old");
    TempGameFolder::Put(In("SLOT.MUS.4711-4.GRVX3TMP"), "left by a kill");
    files.RemoveStaleCopies(In("slot.mus"), "");
    // The slot's own name is the beginning of the copy's name, so the full list is compared: the
    // copy must be gone and the slot must still be there.
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{"slot.mus"});
}

TEST_F(WinFileSystemTest, NoOneCanRemoveTheLockFileWhileARunHoldsIt) {
    const std::string lockFile = In(host::kLockFileName);
    // The result has to stay in a variable, since the lock is held only as long as this object
    // lives, and all checks below need it held.
    const auto lock = files.LockFolder(folder.MusicDir(), 0ms);
    // Called past the class, as another program would do it. Windows refuses the deletion while
    // someone holds the file open without sharing deletion.
    EXPECT_FALSE(::DeleteFileA(lockFile.c_str()));
    EXPECT_TRUE(TempGameFolder::Exists(lockFile));
    EXPECT_FALSE(LockHeldElsewhere(folder.MusicDir(), 0ms).Taken());
}

// A file that another program holds open, as the game holds its music files and a preview the
// slot it plays: a change or a restore it blocks names that as the cause, the files stay as they
// were and no copy is left beside them.
struct HeldFileCase {
    const char* name;
    // A bare name in the music folder; the test opens it before `run` is called.
    const char* held;  // the file held open
    // FILE_SHARE_READ still lets others read the file but not write, delete or rename it; 0 lets
    // them do none of these.
    DWORD share;       // what the holder lets others do with it meanwhile
    const char* what;  // how the failure's text starts, before the file's path
    // Gets the music folder and must throw host::FileError; a normal return fails the case.
    std::function<void(host::WinFileSystem&, const std::string& folder)> run;
};

TEST_F(WinFileSystemTest, AFileAnotherProgramHoldsOpenIsNamedAsInUseAndNothingChanges) {
    // The cases capture this lambda by reference, which holds because both live until the test's
    // body ends.
    auto in = [](const std::string& folder, const char* name) { return folder + "\\" + name; };
    const HeldFileCase cases[] = {
        {.name = "the slot, as the game holds it",
         .held = "slot.mus",
         .share = FILE_SHARE_READ,
         .what = "Cannot replace \"",
         .run =
             [&in](host::WinFileSystem& files, const std::string& music) {
                 // The staged copy is a temporary of this statement, so it is destroyed even when
                 // Commit throws. The folder listing after each case checks that nothing of it
                 // stays on the disk.
                 files.StageCopy(in(music, "new.mp3"), in(music, "slot.mus"))->Commit();
             }},
        {.name = "the slot, held without share flags",
         .held = "slot.mus",
         .share = 0,
         .what = "Cannot replace \"",
         .run =
             [&in](host::WinFileSystem& files, const std::string& music) {
                 files.StageCopy(in(music, "slot.orig.mus"), in(music, "slot.mus"))->Commit();
             }},
        {.name = "the backup a restore takes back",
         .held = "slot.orig.mus",
         .share = 0,
         .what = "Cannot delete \"",
         .run = [&in](host::WinFileSystem& files,
                      const std::string& music) { files.RemoveFile(in(music, "slot.orig.mus")); }},
        {.name = "the chosen file",
         .held = "new.mp3",
         .share = 0,
         .what = "Cannot copy \"",
         .run =
             [&in](host::WinFileSystem& files, const std::string& music) {
                 // Here the source is held and the slot is free, so the failure must speak of
                 // copying and not of replacing.
                 files.StageCopy(in(music, "new.mp3"), in(music, "slot.mus"))->Commit();
             }},
    };
    for (const HeldFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All three files are written anew for each case, so every case starts from the same
        // contents.
        TempGameFolder::Put(In("new.mp3"), "new");
        TempGameFolder::Put(In("slot.mus"), "old");
        TempGameFolder::Put(In("slot.orig.mus"), "stock");
        // The handle stays open while `run` works and is closed before the files are read back:
        // with a share mode of 0 the test could not read the held file either.
        const HANDLE holder = ::CreateFileA(In(c.held).c_str(), GENERIC_READ, c.share, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        try {
            c.run(files, folder.MusicDir());
            ADD_FAILURE() << "a file in use was changed";
        } catch (const host::FileError& failure) {
            const std::string what = failure.what();
            EXPECT_TRUE(failure.code() == std::errc::device_or_resource_busy) << what;
            // A search from the end that may start no later than position 0 answers 0 exactly when
            // the text begins with c.what.
            EXPECT_EQ(what.rfind(c.what, 0), 0u) << what;
            // The leading quote and colon end the quoted path, so the reason must follow directly
            // after it.
            EXPECT_NE(what.find("\": The file is in use by another program (for example the game "
                                "or a preview)"),
                      std::string::npos)
                << what;
            EXPECT_EQ(what.find("denied"), std::string::npos) << what;
        }
        ::CloseHandle(holder);
        EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "old");
        EXPECT_EQ(TempGameFolder::Read(In("slot.orig.mus")), "stock");
        // The exact list also shows that no staged copy was left behind.
        EXPECT_EQ(folder.MusicFolderNames(),
                  (std::vector<std::string>{"new.mp3", "slot.mus", "slot.orig.mus"}));
    }
}

TEST_F(WinFileSystemTest, AFolderInTheWayOfARenameIsStillRefusedAsAccessDenied) {
    // Only a file that is in use is named so: a refusal of another kind keeps the system's words.
    TempGameFolder::Put(In("new.mp3"), "new");
    // A folder takes the slot's name, so the rename is refused although no program holds anything
    // open.
    ASSERT_TRUE(::CreateDirectoryA(In("slot.mus").c_str(), nullptr));
    try {
        files.StageCopy(In("new.mp3"), In("slot.mus"))->Commit();
        ADD_FAILURE() << "a folder was replaced";
    } catch (const host::FileError& failure) {
        // The type of the exception is the same as for a file in use; only the code and the text
        // tell the two apart.
        EXPECT_TRUE(failure.code() == std::errc::permission_denied) << failure.what();
        EXPECT_EQ(std::string(failure.what()).find("in use"), std::string::npos) << failure.what();
    }
    ::RemoveDirectoryA(In("slot.mus").c_str());
}

}  // namespace
