#include "host/NativeHost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fakes/TempGameFolder.h"

namespace {

using fakes::TempGameFolder;

class FileSystemTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const {
        return folder.MusicDir() + fakes::kSeparator + name;
    }

    TempGameFolder folder;
    host::NativeFileSystem files;
};

TEST_F(FileSystemTest, FileExistsOnlyForFilesThatOpenForReading) {
    TempGameFolder::Put(In("empty.mus"), "");
    std::vector<std::pair<std::string, bool>> cases = {
        {In("empty.mus"), true},
        {In("missing.mus"), false},
        {folder.MusicDir(), false},
        {"", false},
        {In("empty.mus") + fakes::kSeparator + "below", false},
    };
#ifdef _WIN32
    // Read-only and hidden files open for reading; a device name is no file on disk.
    TempGameFolder::Put(In("locked.mus"), "");
    ASSERT_TRUE(::SetFileAttributesA(In("locked.mus").c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    cases.push_back({In("locked.mus"), true});
    cases.push_back({"NUL", false});
    cases.push_back({folder.Path() + "\\data\\music\\empty.mus", true});  // "\" separates
#else
    // A "\" is part of a Linux file name: it names that file, and never a folder.
    TempGameFolder::Put(In("back\\slash.mus"), "");
    cases.push_back({In("back\\slash.mus"), true});
    cases.push_back({folder.Path() + "\\data\\music\\empty.mus", false});
    ASSERT_EQ(::mkfifo(In("pipe.mus").c_str(), 0600), 0);
    cases.push_back({In("pipe.mus"), false});  // answered at once, never waiting for a writer
#endif
    for (const auto& [path, exists] : cases) {
        EXPECT_EQ(files.FileExists(path), exists) << path;
    }
}

TEST_F(FileSystemTest, ReadsLengthsAndBytesAtPositions) {
    TempGameFolder::Put(In("a.mus"), "0123456789");
    EXPECT_EQ(files.FileLength(In("a.mus")), 10u);
    auto file = files.OpenRead(In("a.mus"));
    char buffer[8] = {};
    EXPECT_EQ(file->ReadAt(7, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->ReadAt(20, buffer, sizeof buffer), 0u);
}

TEST_F(FileSystemTest, FailuresCarryTheOperationThePathAndTheReason) {
    try {
        files.FileLength(In("missing.mus"));
        FAIL() << "no failure";
    } catch (const host::FileError& failure) {
        EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(std::string(failure.what()),
                  "Cannot open \"" + In("missing.mus") + "\": " + fakes::NoSuchFileReason());
    }
    EXPECT_THROW(files.OpenRead(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.RemoveFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(In("missing.mus")), host::FileError);
    EXPECT_THROW(files.RequireFile(folder.MusicDir()), host::FileError);
    EXPECT_THROW(files.StageCopy(In("missing.mus"), In("b.mus")), host::FileError);
    EXPECT_EQ(folder.MusicFolderNames(), std::vector<std::string>{});
}

TEST_F(FileSystemTest, AStagedCopyReplacesItsTargetOnlyOnCommit) {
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
    copy->WriteAt(source.size(), "TAG");
    copy->WriteAt(0, "x");
    copy->Commit();
    EXPECT_EQ(TempGameFolder::Read(In("slot.mus")), "x" + source.substr(1) + "TAG");
    EXPECT_EQ(TempGameFolder::Read(In("new.mp3")), source);
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(FileSystemTest, AFileCopiedOntoItselfIsKept) {
    TempGameFolder::Put(In("slot.mus"), "same bytes");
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

    TempGameFolder::Put(In("slot.mus") + host::kStagingSuffix, "left by a kill");
    files.RemoveStaleCopy(In("slot.mus"));
    files.RemoveStaleCopy(In("nothing.mus"));
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

TEST_F(FileSystemTest, ACommitThatCannotRenameLeavesTheTargetAndNoCopy) {
    TempGameFolder::Put(In("new.mp3"), "new");
    const std::string inside = In("slot.mus") + fakes::kSeparator + "inside";
    std::filesystem::create_directories(inside);
    auto copy = files.StageCopy(In("new.mp3"), In("slot.mus"));
    EXPECT_THROW(copy->Commit(), host::FileError);
    copy.reset();
    EXPECT_TRUE(std::filesystem::is_directory(inside));
    EXPECT_EQ(folder.MusicFolderNames(), (std::vector<std::string>{"new.mp3", "slot.mus"}));
}

#ifdef _WIN32
TEST_F(FileSystemTest, AMusicFileTheGameHoldsOpenIsNotReplacedAndNoCopyIsLeft) {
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
#endif

}  // namespace
