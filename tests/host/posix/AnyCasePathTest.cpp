// Names found in any case on Linux, through the real file system: a game folder copied from a CD
// or from Windows, with its upper-case names, works as it is.
#include "host/posix/AnyCasePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/FailureText.h"
#include "host/posix/PosixFileSystem.h"

namespace {

using fakes::ScratchFolder;
using namespace std::chrono_literals;

// A path as a caller asks for it and as the disk spells it, both below the test's folder.
struct NameCase {
    const char* asked;
    const char* onDisk;
};

// A game folder as a CD leaves it, with a few names that exist in more than one case.
class AnyCasePathTest : public ::testing::Test {
protected:
    AnyCasePathTest() {
        std::filesystem::create_directories(root.In("Data/Music"));
        std::filesystem::create_directories(root.In("Share"));
        std::filesystem::create_directories(root.In("M\xC3\x9CSIK"));  // "MÜSIK" in UTF-8
        for (const auto& [name, bytes] : kFiles) {
            ScratchFolder::Put(root.In(name), bytes);
        }
    }

    // Each file holds its own name, so a test sees which one a lookup opened.
    static constexpr std::pair<const char*, const char*> kFiles[] = {
        {"VANTOR3.EXE", "VANTOR3.EXE"},
        {"Data/Music/ORBIT.MUS", "ORBIT.MUS"},
        {"Data/Music/Orbit.Orig.Mus", "Orbit.Orig.Mus"},
        {"Data/Music/nova.mus", "nova.mus"},
        {"Data/Music/NOVA.MUS", "NOVA.MUS"},
        {"Data/Music/Pulse.mus", "Pulse.mus"},
        {"Data/Music/PULSE.MUS", "PULSE.MUS"},
        {"Share/readme.TXT", "readme.TXT"},
        {"M\xC3\x9CSIK/song.mp3", "song.mp3"},
    };

    std::string Bytes(const std::string& path) {
        std::string bytes(64, '\0');
        bytes.resize(files.OpenRead(path)->ReadAt(0, bytes.data(), bytes.size()));
        return bytes;
    }

    // Runs `checks` with a listing read for each lookup, then with one listing of each folder
    // shared by them all, which must give the same answers.
    void InBothWays(const std::function<void()>& checks) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(shared ? "shared listings" : "a listing for each lookup");
            const auto scope = shared ? files.ShareListings() : nullptr;
            checks();
        }
    }

    ScratchFolder root;
    host::PosixFileSystem files;
};

TEST_F(AnyCasePathTest, APathIsFoundAsTheDiskSpellsIt) {
    const NameCase cases[] = {
        {.asked = "VANTOR3.EXE", .onDisk = "VANTOR3.EXE"},
        {.asked = "vantor3.exe", .onDisk = "VANTOR3.EXE"},
        {.asked = "Vantor3.Exe", .onDisk = "VANTOR3.EXE"},
        {.asked = "data/music/orbit.mus", .onDisk = "Data/Music/ORBIT.MUS"},
        {.asked = "DATA/MUSIC/orbit.mus", .onDisk = "Data/Music/ORBIT.MUS"},
        {.asked = "Data/music/ORBIT.MUS", .onDisk = "Data/Music/ORBIT.MUS"},
        {.asked = "data/music/orbit.orig.mus", .onDisk = "Data/Music/Orbit.Orig.Mus"},
        {.asked = "data/music/ORBIT.ORIG.MUS", .onDisk = "Data/Music/Orbit.Orig.Mus"},
        {.asked = "share/readme.txt", .onDisk = "Share/readme.TXT"},
        // Where two names differ only in case, the exact one wins; else the first in byte order.
        {.asked = "data/music/nova.mus", .onDisk = "Data/Music/nova.mus"},
        {.asked = "data/music/NOVA.MUS", .onDisk = "Data/Music/NOVA.MUS"},
        {.asked = "data/music/Nova.Mus", .onDisk = "Data/Music/NOVA.MUS"},
        {.asked = "data/music/pulse.mus", .onDisk = "Data/Music/PULSE.MUS"},
        // Empty parts, "." and ".." are the system's, and the parts around them are still found.
        {.asked = "data//music/orbit.mus", .onDisk = "Data//Music/ORBIT.MUS"},
        {.asked = "data/./music/../music/orbit.mus", .onDisk = "Data/./Music/../Music/ORBIT.MUS"},
        // Only the ASCII letters fold; the bytes of a UTF-8 letter stay as they are.
        {.asked = "m\xC3\x9Csik/SONG.MP3", .onDisk = "M\xC3\x9CSIK/song.mp3"},
    };
    InBothWays([&] {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(c.asked);
            const std::string asked = root.In(c.asked);
            const std::string onDisk = root.In(c.onDisk);
            EXPECT_EQ(files.PathOnDisk(asked), onDisk);
            EXPECT_TRUE(files.FileExists(asked));
            EXPECT_EQ(Bytes(asked), Bytes(onDisk));
            EXPECT_EQ(Bytes(asked), std::filesystem::path(onDisk).filename().string());
            EXPECT_EQ(files.FileLength(asked), std::filesystem::file_size(onDisk));
            EXPECT_NE(files.TryOpenRead(asked), nullptr);
            EXPECT_NO_THROW(files.RequireFile(asked));
        }
    });
}

TEST_F(AnyCasePathTest, APartThereInNoCaseKeepsTheRestAsGiven) {
    const NameCase cases[] = {
        // A new file in a folder found in any case: the caller's name in that folder.
        {.asked = "data/music/comet.mus", .onDisk = "Data/Music/comet.mus"},
        {.asked = "data/sound/orbit.mus", .onDisk = "Data/sound/orbit.mus"},
        {.asked = "vantor3.exe/orbit.mus", .onDisk = "VANTOR3.EXE/orbit.mus"},
        {.asked = "m\xC3\xBCsik/song.mp3", .onDisk = "m\xC3\xBCsik/song.mp3"},  // "müsik"
    };
    InBothWays([&] {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(c.asked);
            const std::string asked = root.In(c.asked);
            EXPECT_EQ(files.PathOnDisk(asked), root.In(c.onDisk));
            EXPECT_FALSE(files.FileExists(asked));
            EXPECT_EQ(files.TryOpenRead(asked), nullptr);
            EXPECT_THROW(files.OpenRead(asked), host::FileError);
            EXPECT_THROW(files.RemoveFile(asked), host::FileError);
        }
    });
}

// A listing kept for an operation never hides what changed in its folder since it was read: a
// change that the listing would miss could send a copy to a second file beside the slot's own.
TEST_F(AnyCasePathTest, ASharedListingSeesNamesMadeAndRemovedAfterIt) {
    const auto scope = files.ShareListings();
    const std::string asked = root.In("data/music/comet.mus");
    EXPECT_EQ(files.PathOnDisk(asked), root.In("Data/Music/comet.mus"));
    ScratchFolder::Put(root.In("Data/Music/COMET.MUS"), "COMET.MUS");
    EXPECT_EQ(files.PathOnDisk(asked), root.In("Data/Music/COMET.MUS"));
    EXPECT_EQ(Bytes(asked), "COMET.MUS");
    // A second spelling that sorts first takes over; the first one's removal is seen too.
    ScratchFolder::Put(root.In("Data/Music/Comet.mus"), "Comet.mus");
    EXPECT_EQ(files.PathOnDisk(asked), root.In("Data/Music/COMET.MUS"));
    std::filesystem::remove(root.In("Data/Music/COMET.MUS"));
    EXPECT_EQ(files.PathOnDisk(asked), root.In("Data/Music/Comet.mus"));
    // A folder renamed to another spelling is found under its new name.
    std::filesystem::rename(root.In("Data/Music"), root.In("Data/MUSIC"));
    EXPECT_EQ(files.PathOnDisk(asked), root.In("Data/MUSIC/Comet.mus"));
    EXPECT_TRUE(files.FileExists(asked));
}

TEST_F(AnyCasePathTest, ARelativePathIsFoundFromTheCurrentFolder) {
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(root.Path().c_str()), 0);
    const std::string onDisk = files.PathOnDisk("data/music/orbit.mus");
    const bool exists = files.FileExists("DATA/MUSIC/ORBIT.MUS");
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(onDisk, "Data/Music/ORBIT.MUS");
    EXPECT_TRUE(exists);
}

TEST_F(AnyCasePathTest, ChangesGoToTheFileAsTheDiskSpellsIt) {
    const std::string music = root.In("Data/Music");
    // A copy renamed over a file found in any case replaces that file; none is added beside it.
    ScratchFolder::Put(root.In("new.mp3"), "new");
    files.StageCopy(root.In("new.mp3"), root.In("data/music/orbit.mus"))->Commit();
    EXPECT_EQ(ScratchFolder::Read(root.In("Data/Music/ORBIT.MUS")), "new");
    // A new file goes into the folder as found, under the name it was given.
    files.StageCopy(root.In("new.mp3"), root.In("DATA/MUSIC/comet.mus"))->Commit();
    EXPECT_EQ(ScratchFolder::Read(root.In("Data/Music/comet.mus")), "new");
    files.RemoveFile(root.In("data/music/orbit.orig.mus"));
    EXPECT_FALSE(ScratchFolder::Exists(root.In("Data/Music/Orbit.Orig.Mus")));

    // Copies that ended before their commit are found beside the file in any spelling of its name;
    // those of other files stay.
    for (const char* name :
         {"ORBIT.MUS.7-1.grvx3tmp", "orbit.mus.8-2.grvx3tmp", "nova.mus.7-1.grvx3tmp"}) {
        ScratchFolder::Put(music + "/" + name, "stale");
    }
    files.RemoveStaleCopies(root.In("data/music/orbit.mus"), "");
    EXPECT_EQ(ScratchFolder::Names(music),
              (std::vector<std::string>{"NOVA.MUS", "ORBIT.MUS", "PULSE.MUS", "Pulse.mus",
                                        "comet.mus", "nova.mus", "nova.mus.7-1.grvx3tmp"}));

    // Every spelling of the folder locks the one lock file.
    const auto lock = files.LockFolder(root.In("data/music/"), 0ms);
    EXPECT_TRUE(ScratchFolder::Exists(music + "/" + host::kLockFileName));
    try {
        files.LockFolder(root.In("DATA/MUSIC"), 0ms);
        ADD_FAILURE() << "a second lock through another spelling was granted";
    } catch (const host::FileError& failure) {
        EXPECT_EQ(failure.code(), host::FileFault::AnotherChangeRunning);
    }
}

}  // namespace
