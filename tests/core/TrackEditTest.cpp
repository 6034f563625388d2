/*
 * Checks how core::Soundtrack replaces one slot's music file and puts it back, on real files in a
 * temporary game folder. The fixture loads the slot as stock; a test then sets the faked open
 * dialog's answer, runs ChangeTrack or RestoreTrack, and compares the music file, the backup, the
 * row and the names in the folder. FaultyFileSystem makes a chosen step fail or reports steps as
 * they happen, while RecordingDialogs collects messages. Both keep their settings from one command
 * to the next, so tests that loop over failures disarm the fault and clear the messages in each
 * round.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/PlatformFacts.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"

namespace {

using fakes::FaultyFileSystem;
using fakes::ID3v1Tag;
using fakes::ID3v2Builder;
using fakes::TempGameFolder;
using Step = FaultyFileSystem::Step;

constexpr int kSlot = 4;
const std::string kStem = core::StemOf(kSlot);

// MP3 data of distinct byte patterns, none of a stock size, so every file can be told apart.
std::string Audio(char fill, std::size_t length = 4000) {
    return fakes::Mp3Audio(fill, length);
}

// The slot's music file as start-up finds it: its tags give the stock title, so the slot is stock.
const std::string kStockName = core::TitleOf(kSlot);
// The file has to be named by its tag because its size is not the stock one. Loading it therefore
// gives the stock title and SlotState::Stock, which is what makes a later change keep a backup.
const std::string kStockFile = Audio('S') + fakes::ID3v1TagNaming(kStockName);
// Carries both a title and an artist, so ChangeTrack copies it byte for byte and adds no stamp;
// the row then reads "Band - Song".
const std::string kTaggedChoice =
    ID3v2Builder().Version(3).Frame("TIT2", "Song").Frame("TPE1", "Band").Build() + Audio('C');

// GoogleTest builds a new fixture for each test, so folders, faults, messages and rows never carry
// over from one test to another.
class TrackEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be set before the slot is loaded, since LoadTrack gets only the slot
        // number and finds the file through the folder.
        soundtrack.SetGameFolder(game.Path());
        LoadSlot(kStockFile);
    }

    // Puts `music` in the slot's place and names the row from it, as start-up does.
    void LoadSlot(const std::string& music) {
        // The file must be in place before LoadTrack, which takes the caption and the state from
        // what it reads. Tests that write the file without this call leave the row as it was, on
        // purpose.
        TempGameFolder::Put(game.Music(kStem), music);
        soundtrack.LoadTrack(kSlot);
    }

    // Returns a reference into the soundtrack's own rows, so it shows the row as it is now. A test
    // that compares before and after has to copy the TrackRow first.
    const core::TrackRow& Row() const { return soundtrack.Rows()[kSlot]; }
    std::string Music() const { return TempGameFolder::Read(game.Music(kStem)); }
    std::string Backup() const { return TempGameFolder::Read(game.Backup(kStem)); }

    // A file the user picks, outside the game folder.
    std::string Choose(const std::string& name, const std::string& bytes) {
        // The file goes into the second temporary folder, so the choice does not show up in the
        // listing of the music folder. The dialog keeps giving this path until another one is set.
        const std::string path = picks.MusicDir() + fakes::kSeparator + name;
        TempGameFolder::Put(path, bytes);
        dialogs.chosenFile = path;
        return path;
    }

    // Runs a command as the context menu does, inside its error frame.
    bool Run(bool (core::Soundtrack::*command)(std::int16_t)) {
        // The lambda drops the command's own bool, so the result is that of the error frame: false
        // goes with a failure that was caught and shown under the title err_mnuContext. A command
        // that merely declines, as a restore without a backup does, has to be called directly to
        // see its false.
        return core::RunInErrorFrame(dialogs, "err_mnuContext",
                                     [&] { (soundtrack.*command)(kSlot); });
    }

    // The slot's files and the folder's lock file, which the first command made.
    std::vector<std::string> OnlySlotFiles(bool withBackup) const {
        std::vector<std::string> names = {kStem + ".mus", host::kLockFileName};
        if (withBackup) {
            names.insert(names.begin(), kStem + ".orig.mus");
        }
        // The listing is compared as a whole and in order, and the place of the lock file's name
        // among the others is not assumed. Comparing everything also means that a forgotten
        // temporary file fails the test.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in the order of declaration, so files and dialogs must stay above the
    // soundtrack that is given them. They also outlive it, as destruction runs the other way.
    TempGameFolder game;
    TempGameFolder picks;
    FaultyFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack{files, dialogs};
};

TEST_F(TrackEditTest, TheOpenFileDialogIsAskedForAnMp3) {
    soundtrack.ChangeTrack(kSlot);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const auto& request = dialogs.openRequests[0];
    EXPECT_EQ(request.mode, 1);
    EXPECT_EQ(request.title, "Select A File");
    EXPECT_EQ(request.initialName, "*.mp3");
    // The length is given because a plain literal would end at its first NUL, after "MP3 Files".
    // The 26 bytes are 10 for "MP3 Files" with its NUL, 6 for "*.mp3" with its NUL and 10 for "All
    // files" with its NUL; the platform's pattern and a closing NUL follow.
    EXPECT_EQ(request.filter,
              std::string("MP3 Files\0*.mp3\0All files\0", 26) + fakes::kAllFilesPattern + '\0');
    EXPECT_EQ(request.initialDir, "");
    EXPECT_EQ(request.defaultExt, "*.mp3");
}

// The choices include a path where nothing exists and a folder. The command runs outside the error
// frame, so it must return false by itself: an exception would fail the test.
TEST_F(TrackEditTest, NoReadableChoiceChangesNothingAndSaysNothing) {
    for (const std::string& choice :
         {std::string(), picks.MusicDir() + fakes::kSeparator + "missing.mp3", picks.MusicDir()}) {
        dialogs.chosenFile = choice;
        EXPECT_FALSE(soundtrack.ChangeTrack(kSlot)) << choice;
    }
    EXPECT_EQ(Music(), kStockFile);
    // Without a file to put in, not even the folder's lock is taken.
    EXPECT_EQ(game.MusicFolderNames(), std::vector<std::string>{kStem + ".mus"});
    EXPECT_EQ(Row().Caption, kStockName);
    EXPECT_EQ(Row().State, core::SlotState::Stock);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The plain route of a change: the stock bytes move to the backup, the chosen bytes take the music
// file's place, and the row is named from the new tags. Other tests vary one part of it.
TEST_F(TrackEditTest, ReplacingAStockSlotKeepsTheStockFileAsBackup) {
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Music(), kTaggedChoice);
    EXPECT_EQ(Row().Caption, "Band - Song");
    EXPECT_EQ(Row().State, core::SlotState::Replaced);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(true));
    EXPECT_TRUE(dialogs.messages.empty());
}

// After the first change the slot holds a replaced track, so the second change must not back up
// what it finds. Doing so would overwrite the only copy of the stock file with the first
// replacement.
TEST_F(TrackEditTest, ASecondReplacementKeepsTheFirstBackup) {
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    const std::string second = Audio('D') + ID3v1Tag("Two", "Second");
    Choose("second.mp3", second);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Music(), second);
    EXPECT_EQ(Row().Caption, "Second - Two");
}

TEST_F(TrackEditTest, AReplacedSlotMakesNoBackupAndKeepsAnExistingOne) {
    LoadSlot(Audio('P') + ID3v1Tag("Before", "Band"));
    ASSERT_EQ(Row().State, core::SlotState::Replaced);
    // The text matches no track used here, so a backup rewritten by the command would show at
    // once.
    TempGameFolder::Put(game.Backup(kStem), "old backup");
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Backup(), "old backup");
    EXPECT_EQ(Music(), kTaggedChoice);
}

TEST_F(TrackEditTest, AStockSlotWithoutMusicFileIsFilledWithoutBackup) {
    // The row still says stock, but there are no bytes left to keep. The change must neither fail
    // on the missing file nor leave an empty backup.
    std::filesystem::remove(game.Music(kStem));
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_FALSE(TempGameFolder::Exists(game.Backup(kStem)));
    EXPECT_EQ(Music(), kTaggedChoice);
}

// The slot as another run may leave it between the naming of the row and the command: the
// command decides from what it finds.
struct FoundCase {
    const char* name;
    // Decides only what the row says beforehand. In the second case it says replaced while the
    // stock file is back on disk, and the backup must still be made: trusting the row would lose
    // the stock file.
    std::string named;                       // the music file when the row was named
    std::optional<std::string> musicFound;   // the music file when the command runs, if any
    std::optional<std::string> backupFound;  // the backup then, if any
    std::optional<std::string> backupAfter;  // the backup once the slot is replaced, if any
};

TEST_F(TrackEditTest, AChangeMakesTheBackupOnlyWhenItFindsTheStockTrack) {
    const std::string otherRun = Audio('O') + ID3v1Tag("Other", "Run");
    const FoundCase cases[] = {
        {"named stock, replaced since", kStockFile, otherRun, kStockFile, kStockFile},
        {"named replaced, restored since", otherRun, kStockFile, std::nullopt, kStockFile},
        {"named stock, its music file gone since", kStockFile, std::nullopt, std::nullopt,
         std::nullopt},
        {"named stock, still stock", kStockFile, kStockFile, std::nullopt, kStockFile},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the backup of the round before; remove just returns false when there is none.
        // Without this, a backup from an earlier case could pass for one made in this case.
        std::filesystem::remove(game.Backup(kStem));
        LoadSlot(c.named);
        // The music file is swapped after LoadSlot and without loading again, so the row goes on
        // describing the earlier file while the command meets another one, or none.
        std::filesystem::remove(game.Music(kStem));
        if (c.musicFound) {
            TempGameFolder::Put(game.Music(kStem), *c.musicFound);
        }
        if (c.backupFound) {
            TempGameFolder::Put(game.Backup(kStem), *c.backupFound);
        }
        Choose("tagged.mp3", kTaggedChoice);
        ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        EXPECT_EQ(Music(), kTaggedChoice);
        EXPECT_EQ(TempGameFolder::Exists(game.Backup(kStem)), c.backupAfter.has_value());
        if (c.backupAfter) {
            EXPECT_EQ(Backup(), *c.backupAfter);
        }
        EXPECT_EQ(Row().Caption, "Band - Song");
        EXPECT_EQ(Row().State, core::SlotState::Replaced);
        // The slot's state is read again without a word, even where its music file is missing.
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// Shows that the lock covers the whole command by trying, before each reported step, to take the
// same lock from outside.
TEST_F(TrackEditTest, TheFolderStaysLockedFromTheSlotsStateToTheCommandsLastStep) {
    host::NativeFileSystem probe;
    const std::string folder = core::MusicFolder(game.Path());
    // Tries to take the lock without waiting. If that works, the returned lock is a temporary that
    // goes away with the statement, so the probe does not itself keep the folder locked. The
    // separate NativeFileSystem keeps these attempts out of the hook on files.
    auto locked = [&] {
        try {
            probe.LockFolder(folder, std::chrono::milliseconds(0));
            return false;
        } catch (const host::FileError&) {
            return true;
        }
    };
    std::vector<Step> stepsUnlocked;
    int commits = 0;
    files.beforeStep = [&](Step step, const std::string&) {
        commits += step == Step::Commit;
        // The hook runs before its step, so at Step::LockFolder the lock is not held yet and that
        // step is left out. Every other step seen without the lock is collected and reported at
        // the end.
        if (step != Step::LockFolder && !locked()) {
            stepsUnlocked.push_back(step);
        }
    };
    Choose("untagged.mp3", Audio('U'));
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(commits, 2);  // the backup and the stamped replacement
    ASSERT_TRUE(soundtrack.RestoreTrack(kSlot));
    // Restoring adds one commit, for the music file; the backup is deleted rather than replaced.
    EXPECT_EQ(commits, 3);
    EXPECT_TRUE(stepsUnlocked.empty()) << stepsUnlocked.size() << " steps ran unlocked";
    // Each command lets the lock go when it ends.
    files.beforeStep = nullptr;
    EXPECT_FALSE(locked());
    EXPECT_EQ(Music(), kStockFile);
}

struct LockCase {
    const char* name;
    // Returns the lock when the obstacle is a lock held by someone else, and null when the
    // obstacle is a fault or something on disk. The caller must keep the result alive while the
    // command runs.
    std::function<std::unique_ptr<host::FolderLock>()> stand;  // makes the lock unobtainable
    std::string message;  // the error frame's text, or a part of it
};

TEST_F(TrackEditTest, ALockThatCannotBeHadFailsTheCommandAndChangesNothing) {
    Choose("tagged.mp3", kTaggedChoice);
    // This first change makes a backup, so that RestoreTrack later has real work it could do.
    // Without one it would stop at the missing backup, and unchanged files would prove nothing
    // about the lock.
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    const core::TrackRow rowBefore = Row();
    // A short bound keeps the test quick: with the lock held elsewhere, both commands wait for it
    // before they give up.
    soundtrack.SetLockBound(std::chrono::milliseconds(50));
    host::NativeFileSystem other;
    // The folder case has to come last, because it leaves a folder under the lock file's name and
    // no later command could get the lock.
    const LockCase cases[] = {
        {"another operation holds it",
         [&] {
             return other.LockFolder(core::MusicFolder(game.Path()), std::chrono::milliseconds(0));
         },
         "Another change or restore of this game is running. Try again when it has ended."},
        {"its lock file fails",
         [&] {
             files.FailAt(Step::LockFolder,
                          fakes::kSeparator + std::string("music") + fakes::kSeparator, EACCES);
             return nullptr;
         },
         host::kLockFileName + std::string("\": ") + std::strerror(EACCES)},
        // A folder is never taken for the lock file, and the message says what to do.
        {"its lock file's name holds a folder",
         [&] {
             // Clears the name first, since create_directory fails where an ordinary file stands.
             // On the second command the name already holds the empty folder from the first, which
             // remove deletes as well.
             std::filesystem::remove(game.MusicDir() + fakes::kSeparator + host::kLockFileName);
             std::filesystem::create_directory(game.MusicDir() + fakes::kSeparator +
                                               host::kLockFileName);
             return nullptr;
         },
         host::kLockFileName +
             std::string("\": It is not an ordinary file; remove it and try again")},
    };
    for (const LockCase& c : cases) {
        for (bool (core::Soundtrack::*command)(std::int16_t) :
             {&core::Soundtrack::ChangeTrack, &core::Soundtrack::RestoreTrack}) {
            SCOPED_TRACE(std::string(c.name) +
                         (command == &core::Soundtrack::ChangeTrack ? ", change" : ", restore"));
            // A choice that differs from the track now in the slot, so a change carried out in
            // spite of the lock would alter the tree.
            Choose("second.mp3", Audio('D') + ID3v1Tag("Two", "Second"));
            dialogs.messages.clear();
            const std::unique_ptr<host::FolderLock> held = c.stand();
            // The tree is read after the obstacle is set up, because setting it up can itself
            // change the folder.
            const auto treeBefore = TempGameFolder::Tree(game.MusicDir());
            EXPECT_FALSE(Run(command));
            // Disarms the fault before the checks; otherwise it would still be set for the next
            // command or case.
            files.FailAt(Step::None, "");
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
            EXPECT_TRUE(dialogs.messages[0].text.ends_with(c.message)) << dialogs.messages[0].text;
            EXPECT_TRUE(TempGameFolder::Tree(game.MusicDir()) == treeBefore);
            EXPECT_EQ(Row().Caption, rowBefore.Caption);
            EXPECT_EQ(Row().State, rowBefore.State);
        }
    }
}

// One chosen file and the trailer expected after it. The stamp puts the base name in the artist
// field and leaves the title empty, so the caption is the base name alone.
struct StampCase {
    std::string fileName;
    std::string bytes;
    std::string artistField;  // the 30 bytes stamped at offset 33 of the trailer
    std::string caption;
    // True adds 128 bytes to the file. Only "blank.mp3" ends in a tag already, so its last 128
    // bytes are overwritten and its length stays the same.
    bool grows;  // the tag is appended rather than written over one
};

TEST_F(TrackEditTest, AnUnnamedReplacementIsStampedWithItsBaseName) {
    // Only the last extension is dropped, so "a.b.mp3" gives "a.b", and a name without a dot is
    // kept whole. ".mp3" leaves nothing, so the field is 30 blanks and the row reads "Unknown".
    // "tiny.mp3" is there for audio shorter than a trailer, and "v25.mp3" because a tag of version
    // 5 is not read and so names nothing.
    const StampCase cases[] = {
        {"my song.mp3", Audio('U'), "my song" + std::string(23, ' '), "my song", true},
        {"a.b.mp3", Audio('U'), "a.b" + std::string(27, ' '), "a.b", true},
        {".mp3", Audio('U'), std::string(30, ' '), "Unknown", true},
        {"no dot here", Audio('U'), "no dot here" + std::string(19, ' '), "no dot here", true},
        {std::string(40, 'x') + ".mp3", Audio('U'), std::string(30, 'x'), std::string(30, 'x'),
         true},
        {"blank.mp3", Audio('U') + ID3v1Tag("", "", "", "", "", 0, ' '),
         "blank" + std::string(25, ' '), "blank", false},
        {"tiny.mp3", fakes::Mp3Audio('T', 36), "tiny" + std::string(26, ' '), "tiny", true},
        {"v25.mp3", ID3v2Builder().Version(5).Frame("TIT2", "x").Build() + Audio('U'),
         "v25" + std::string(27, ' '), "v25", true},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        Choose(c.fileName, c.bytes);
        ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        const std::string music = Music();
        const std::size_t expectedLength = c.bytes.size() + (c.grows ? 128 : 0);
        ASSERT_EQ(music.size(), expectedLength);
        // Everything ahead of the trailer must be the chosen file's own bytes: the whole file
        // where the tag was appended, or all but its old tag where it was overwritten.
        EXPECT_EQ(music.substr(0, expectedLength - 128), c.bytes.substr(0, expectedLength - 128));
        // The parts add up to the 128 bytes of an ID3v1 tag: 3 for the mark, 30 for the title, 30
        // for the artist, 64 for album, year and comment together, and 1 for the genre.
        const std::string expectedTag = "TAG" + std::string(30, '\0') + c.artistField +
                                        std::string(64, '\0') + std::string(1, '\0');
        EXPECT_EQ(music.substr(expectedLength - 128), expectedTag);
        EXPECT_EQ(Row().Caption, c.caption);
        EXPECT_EQ(Row().State, core::SlotState::Replaced);
        // The chosen file itself is never changed.
        EXPECT_EQ(TempGameFolder::Read(dialogs.chosenFile), c.bytes);
    }
    // Only the first round found the stock track. The later rounds met a replaced slot and had to
    // leave that backup alone.
    EXPECT_EQ(Backup(), kStockFile);
}

// Linux file names are UTF-8, so the stamped name is cut before a character that would not fit
// whole; Windows names are single bytes of the system code page, cut at the 30th byte.
TEST_F(TrackEditTest, AStampedNameIsCutOnACharacterWhereNamesAreUtf8) {
    const std::string euro = "\xE2\x82\xAC";       // 3 bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // 4 bytes
    auto times = [](int count, const std::string& text) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    };
    const std::string euros9 = times(9, euro);
    const std::string euros30 = times(30, euro);
    // The 30-byte limit falls inside a character in most cases. Nine 3-byte characters fill 27
    // bytes and a 4-byte one would end at 31, so the UTF-8 field stops at 27 and gets three
    // blanks. Thirty 3-byte characters need none, as ten of them end exactly at 30. A name with
    // bytes that are no UTF-8 is cut at byte 30 on both platforms.
    const struct {
        const char* name;
        std::string baseName;
        std::string linuxField;    // the 30 artist bytes where names are UTF-8
        std::string windowsField;  // the 30 artist bytes where names are single bytes
    } cases[] = {
        {.name = "40 ASCII characters",
         .baseName = "abcdefghij0123456789ABCDEFGHIJklmnopqrst",
         .linuxField = "abcdefghij0123456789ABCDEFGHIJ",
         .windowsField = "abcdefghij0123456789ABCDEFGHIJ"},
        {.name = "29 ASCII and a 2-byte character",
         .baseName = std::string(29, 'a') + "\xC3\xA9",
         .linuxField = std::string(29, 'a') + " ",
         .windowsField = std::string(29, 'a') + "\xC3"},
        {.name = "30 3-byte characters",
         .baseName = euros30,
         .linuxField = euros30.substr(0, 30),
         .windowsField = euros30.substr(0, 30)},
        {.name = "9 3-byte characters and a 4-byte one",
         .baseName = euros9 + smile,
         .linuxField = euros9 + "   ",
         .windowsField = euros9 + smile.substr(0, 3)},
        {.name = "a byte that is no UTF-8 before a character across the cut",
         .baseName = "\xE9" + std::string(28, 'a') + euro,
         .linuxField = "\xE9" + std::string(28, 'a') + "\xE2",
         .windowsField = "\xE9" + std::string(28, 'a') + "\xE2"},
        {.name = "a UTF-8 sequence broken off across the cut",
         .baseName = std::string(29, 'a') + "\xE2\x82" + "b",
         .linuxField = std::string(29, 'a') + "\xE2",
         .windowsField = std::string(29, 'a') + "\xE2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& field = fakes::kUtf8Names ? c.linuxField : c.windowsField;
        // Checks the table itself: a field of another length would shift the rest of the expected
        // trailer.
        ASSERT_EQ(field.size(), 30u);
        Choose(c.baseName + ".mp3", Audio('U'));
        ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        const std::string music = Music();
        ASSERT_EQ(music.size(), Audio('U').size() + 128);
        EXPECT_EQ(music.substr(music.size() - 128),
                  "TAG" + std::string(30, '\0') + field + std::string(65, '\0'));
        // The blanks that fill up the field are not part of the caption. A field of 29 letters and
        // one blank gives a caption of 29 letters.
        EXPECT_EQ(Row().Caption, field.substr(0, field.find_last_not_of(' ') + 1));
    }
}

TEST_F(TrackEditTest, ANamedReplacementIsNotStamped) {
    // An artist without a title is enough to name a track, so the file goes in unstamped.
    const std::string named = Audio('N') + ID3v1Tag("", "Band");
    Choose("named.mp3", named);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Music(), named);
    EXPECT_EQ(Row().Caption, "Band");
}

// The source of the copy is the very file being replaced, so it must be copied before anything
// takes its place. The row then says replaced although the bytes are the stock ones: after a
// change the state follows the command, whereas loading this same file would call it stock.
TEST_F(TrackEditTest, ChoosingTheSlotsOwnMusicFileLosesNothing) {
    dialogs.chosenFile = game.Music(kStem);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    EXPECT_EQ(Music(), kStockFile);
    EXPECT_EQ(Backup(), kStockFile);
    EXPECT_EQ(Row().Caption, kStockName);
    EXPECT_EQ(Row().State, core::SlotState::Replaced);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(true));
}

TEST_F(TrackEditTest, RestoringPutsTheBackupBack) {
    std::string stock = ID3v1Tag("Stock", "Game");
    // Puts filler in front so that the tag stays at the end and the whole file has exactly the
    // stock size. Its tag would name it "Game - Stock", so the stock title in the row after the
    // restore comes from the size.
    stock.insert(0, core::StockSizeOf(kSlot) - stock.size(), 'S');
    TempGameFolder::Put(game.Music(kStem), stock);
    Choose("tagged.mp3", kTaggedChoice);
    ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
    ASSERT_TRUE(soundtrack.RestoreTrack(kSlot));
    EXPECT_EQ(Music(), stock);
    EXPECT_FALSE(TempGameFolder::Exists(game.Backup(kStem)));
    EXPECT_EQ(Row().Caption, core::TitleOf(kSlot));
    EXPECT_EQ(Row().State, core::SlotState::Stock);
    EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(false));
}

// A missing backup is an answer, not an error: the command shows its own message and returns false
// without throwing, unlike the missing music file in the next test.
TEST_F(TrackEditTest, RestoringWithoutBackupSaysSoAndChangesNothing) {
    const std::string replaced = Audio('P') + ID3v1Tag("Song", "Band");
    LoadSlot(replaced);
    EXPECT_FALSE(soundtrack.RestoreTrack(kSlot));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Original file not found.");
    EXPECT_EQ(dialogs.messages[0].buttons, host::MsgButtons::OK);
    EXPECT_EQ(dialogs.messages[0].title, "Gravix 3 Soundtrack Editor");
    EXPECT_EQ(Music(), replaced);
    EXPECT_EQ(Row().Caption, "Band - Song");
}

TEST_F(TrackEditTest, RestoringWithoutMusicFileFailsAndChangesNothing) {
    // Leaves a backup without a music file. Loading then gives an empty caption and the state
    // replaced, which the failed restore must keep.
    std::filesystem::remove(game.Music(kStem));
    TempGameFolder::Put(game.Backup(kStem), kStockFile);
    soundtrack.LoadTrack(kSlot);
    ASSERT_EQ(Row().Caption, "");
    dialogs.messages.clear();  // the missing music file, reported as start-up reports it
    EXPECT_FALSE(Run(&core::Soundtrack::RestoreTrack));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
    EXPECT_NE(dialogs.messages[0].text.find(fakes::NoSuchFileReason()), std::string::npos)
        << dialogs.messages[0].text;
    EXPECT_EQ(Backup(), kStockFile);
    // Built by hand because OnlySlotFiles always lists the music file. The lock file is there as
    // the command takes the lock before it fails.
    std::vector<std::string> left = {kStem + ".orig.mus", host::kLockFileName};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(game.MusicFolderNames(), left);
    EXPECT_EQ(Row().State, core::SlotState::Replaced);
}

TEST_F(TrackEditTest, ACopyLeftByAnInterruptedRunIsRemovedByTheNextCommand) {
    // The order matters: the change makes the backup that the restore then uses up. Leftovers of
    // both kinds are planted before each command, so each has to clear the two names itself.
    for (bool (core::Soundtrack::*command)(std::int16_t) :
         {&core::Soundtrack::ChangeTrack, &core::Soundtrack::RestoreTrack}) {
        TempGameFolder::Put(game.Music(kStem) + ".grvx3tmp", "half a copy");
        TempGameFolder::Put(game.Backup(kStem) + ".grvx3tmp", "half a backup");
        Choose("tagged.mp3", kTaggedChoice);
        EXPECT_TRUE(Run(command));
        EXPECT_EQ(game.MusicFolderNames(),
                  OnlySlotFiles(command == &core::Soundtrack::ChangeTrack));
    }
}

TEST_F(TrackEditTest, AChosenFileNamedLikeACopyLeftBehindIsCopiedAndKept) {
    // A file beside the slot whose name is that of the slot's copies is still the user's choice.
    const std::string chosen = game.Music(kStem) + host::kStagingSuffix;
    TempGameFolder::Put(chosen, kTaggedChoice);
    dialogs.chosenFile = chosen;
    EXPECT_TRUE(Run(&core::Soundtrack::ChangeTrack))
        << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(Music(), kTaggedChoice);
    EXPECT_EQ(TempGameFolder::Read(chosen), kTaggedChoice);
    EXPECT_EQ(Row().Caption, "Band - Song");
}

// Every failing step of replace and restore: the failure reaches the error frame with the
// system's reason, the music file is always a whole file, and no temporary file is left.
// The music file afterwards: the stock file, what it held before the command, or the chosen file
// untouched.
enum class MusicAfter { Stock, Before, Chosen };

// One step made to fail and what must be left afterwards. A restore case first makes a change that
// succeeds, so its starting point is a replaced slot with a backup.
struct FailureCase {
    const char* name;
    bool restore;
    Step step;
    bool onMusicFile;  // else the step fails on the backup file
    bool backupAfter;  // the backup file exists afterwards, holding the stock file
    MusicAfter music;
    bool rowUnknown;  // the row shows the untagged replacement; else it is unchanged
};

TEST_F(TrackEditTest, AFailingStepLeavesTheSlotWhole) {
    // Together the cases fix the order of the steps. A failed copy of the chosen file leaves no
    // backup, so that copy comes first; a failed commit of the music file leaves one, so the
    // backup is in place before the stock file is replaced. At each failure the stock bytes are
    // therefore still in the music file, in the backup or in both.
    const FailureCase cases[] = {
        {.name = "change: copy to the backup",
         .restore = false,
         .step = Step::StageCopy,
         .onMusicFile = false,
         .backupAfter = false,
         .music = MusicAfter::Stock,
         .rowUnknown = false},
        {.name = "change: flush of the backup",
         .restore = false,
         .step = Step::Commit,
         .onMusicFile = false,
         .backupAfter = false,
         .music = MusicAfter::Stock,
         .rowUnknown = false},
        // The replacement is made whole before the backup is kept, so no backup is left for a
        // change that did not happen.
        {.name = "change: copy of the chosen file",
         .restore = false,
         .step = Step::StageCopy,
         .onMusicFile = true,
         .backupAfter = false,
         .music = MusicAfter::Stock,
         .rowUnknown = false},
        // The replacement still goes in whole, without its tag, as the row then says.
        {.name = "change: writing the tag",
         .restore = false,
         .step = Step::WriteAt,
         .onMusicFile = true,
         .backupAfter = true,
         .music = MusicAfter::Chosen,
         .rowUnknown = true},
        {.name = "change: replacing the music file",
         .restore = false,
         .step = Step::Commit,
         .onMusicFile = true,
         .backupAfter = true,
         .music = MusicAfter::Stock,
         .rowUnknown = false},
        {.name = "restore: copy of the backup",
         .restore = true,
         .step = Step::StageCopy,
         .onMusicFile = true,
         .backupAfter = true,
         .music = MusicAfter::Before,
         .rowUnknown = false},
        {.name = "restore: replacing the music file",
         .restore = true,
         .step = Step::Commit,
         .onMusicFile = true,
         .backupAfter = true,
         .music = MusicAfter::Before,
         .rowUnknown = false},
        {.name = "restore: delete of the backup",
         .restore = true,
         .step = Step::RemoveFile,
         .onMusicFile = false,
         .backupAfter = true,
         .music = MusicAfter::Stock,
         .rowUnknown = false},
    };
    const std::string untagged = Audio('R');
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the slot back to stock without a backup, whatever the round before left behind.
        std::filesystem::remove(game.Backup(kStem));
        LoadSlot(kStockFile);
        Choose("untagged.mp3", untagged);
        if (c.restore) {
            ASSERT_TRUE(soundtrack.ChangeTrack(kSlot));
        }
        const core::TrackRow rowBefore = Row();
        // For a restore this is the stamped replacement, which is longer than the chosen file by
        // its tag. That is why MusicAfter tells Before from Chosen.
        const std::string musicBefore = Music();

        // The separator and the stem in front of ".mus" keep the fault on the music file: the
        // backup's name has ".orig" after the stem and does not match.
        files.FailAt(c.step, c.onMusicFile ? fakes::kSeparator + kStem + ".mus" : ".orig.mus",
                     ENOSPC);
        dialogs.messages.clear();
        EXPECT_FALSE(
            Run(c.restore ? &core::Soundtrack::RestoreTrack : &core::Soundtrack::ChangeTrack));
        files.FailAt(Step::None, "");

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
        EXPECT_NE(dialogs.messages[0].text.find(std::strerror(ENOSPC)), std::string::npos)
            << dialogs.messages[0].text;
        const std::string& expectedMusic = c.music == MusicAfter::Stock    ? kStockFile
                                           : c.music == MusicAfter::Before ? musicBefore
                                                                           : untagged;
        // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of bytes of
        // audio.
        EXPECT_TRUE(Music() == expectedMusic);
        EXPECT_EQ(TempGameFolder::Exists(game.Backup(kStem)), c.backupAfter);
        if (c.backupAfter) {
            EXPECT_EQ(Backup(), kStockFile);
        }
        EXPECT_EQ(game.MusicFolderNames(), OnlySlotFiles(c.backupAfter));
        // The row follows the command's success, not each step. When deleting the backup fails,
        // the music file already holds the stock bytes, yet the row keeps the name and state it
        // had before the restore.
        const core::TrackRow expectedRow =
            c.rowUnknown ? core::TrackRow{kStem, "Unknown", core::SlotState::Replaced} : rowBefore;
        EXPECT_EQ(Row().Caption, expectedRow.Caption);
        EXPECT_EQ(Row().State, expectedRow.State);
    }
}

}  // namespace
