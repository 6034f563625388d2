/*
 * Checks how core::Soundtrack turns a music file into a row's caption and state. Tests write bytes
 * into a temporary game folder and either name one path with GetTrackName or fill rows with
 * LoadTrack, LoadTrackList and RefreshTrackList. The stock size decides first, then an ID3v2 tag
 * of a known version, then an ID3v1 tag, and "Unknown" is the last resort. Messages are checked as
 * closely as names, since loading reports a missing file while refreshing stays silent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/ID3Builder.h"
#include "fakes/PlatformFacts.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/NativeHost.h"

namespace {

using fakes::ID3v1Tag;
using fakes::ID3v2Builder;

constexpr int kSlot = 4;

// Audio filler that is never a stock size: stock sizes have seven digits.
const std::string kAudio(5000, '\x55');

// No game folder is set here, because GetTrackName takes a full path. Tests that go through the
// rows must call SetGameFolder first.
class TrackNamingTest : public ::testing::Test {
protected:
    std::string MusicPath() const { return core::MusicFile(game.Path(), core::StemOf(kSlot)); }
    // Writes the file and names it at once. Nothing is kept between calls, so one test can name
    // many contents in turn under the same path.
    std::string Name(const std::string& bytes) {
        fakes::TempGameFolder::Put(game.Music(core::StemOf(kSlot)), bytes);
        return soundtrack.GetTrackName(MusicPath());
    }

    fakes::TempGameFolder game;
    fakes::FaultyFileSystem files;
    fakes::RecordingDialogs dialogs;
    // Declared last because it is given files and dialogs, which must be built before it and
    // destroyed after it.
    core::Soundtrack soundtrack{files, dialogs};
};

struct NamingCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST_F(TrackNamingTest, NamesFromTagsInTheirOrderOfPrecedence) {
    // Each field is trimmed of blanks and ends at its first NUL. "Song" and two blanks followed by
    // NULs keeps those blanks, because they are not at the end of the 30 bytes, while a field
    // filled up with blanks loses them. Two full fields give 30 + 3 + 30 = 63 characters. A known
    // ID3v2 tag wins even when it has neither title nor artist, which gives "Unknown" and not the
    // ID3v1 name.
    const NamingCase cases[] = {
        {"no tag at all", kAudio, "Unknown"},
        {"ID3v1 padded with NULs", kAudio + ID3v1Tag("Song", "Band"), "Band - Song"},
        {"ID3v1 padded with blanks", kAudio + ID3v1Tag("Song", "Band", "", "", "", 0, ' '),
         "Band - Song"},
        {"blank artist", kAudio + ID3v1Tag("Song", "", "", "", "", 0, ' '), "Song"},
        {"NUL artist", kAudio + ID3v1Tag("Song", ""), "Song"},
        {"blank title", kAudio + ID3v1Tag("", "Band", "", "", "", 0, ' '), "Band"},
        {"both blank", kAudio + ID3v1Tag("", "", "", "", "", 0, ' '), "Unknown"},
        {"both NUL", kAudio + ID3v1Tag("", ""), "Unknown"},
        {"text after a NUL is cut", kAudio + ID3v1Tag(std::string("Song\0junk", 9), ""), "Song"},
        {"blanks before the first NUL stay", kAudio + ID3v1Tag("Song  ", "Band"), "Band - Song  "},
        {"leading blanks trimmed", kAudio + ID3v1Tag("  Song", "  Band", "", "", "", 0, ' '),
         "Band - Song"},
        {"tab is no blank", kAudio + ID3v1Tag("\tSong", "Band"), "Band - \tSong"},
        {"full widths give 63 characters",
         kAudio + ID3v1Tag(std::string(30, 'T'), std::string(30, 'A')),
         std::string(30, 'A') + " - " + std::string(30, 'T')},
        {"ID3v2.3 wins over ID3v1",
         ID3v2Builder().Version(3).Frame("TIT2", "T2").Frame("TPE1", "A2").Build() + kAudio +
             ID3v1Tag("T1", "A1"),
         "A2 - T2"},
        {"ID3v2.3 without title and artist still wins",
         ID3v2Builder().Version(3).Frame("TALB", "Album").Build() + kAudio + ID3v1Tag("T1", "A1"),
         "Unknown"},
        {"ID3v2.2 artist from TOA",
         ID3v2Builder().Version(2).Frame("TT2", "Old").Frame("TOA", "Orig").Build() + kAudio,
         "Orig - Old"},
        {"ID3v2.4 wins over ID3v1",
         ID3v2Builder().Version(4).Frame("TIT2", "T4").Frame("TPE1", "A4").Build() + kAudio +
             ID3v1Tag("T1", "A1"),
         "A4 - T4"},
        {"ID3v2 of an unknown version is not read, ID3v1 names it",
         ID3v2Builder().Version(5).Frame("TIT2", "T5").Build() + kAudio + ID3v1Tag("T1", "A1"),
         "A1 - T1"},
        {"case of the stock title is not a stock file", kAudio + ID3v1Tag("song", "band"),
         "band - song"},
    };
    for (const NamingCase& c : cases) {
        EXPECT_EQ(Name(c.bytes), c.expected) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrackNamingTest, StockSizeNamesTheStockTitleWhateverTheTagsSay) {
    std::string bytes = ID3v1Tag("Other", "Name");
    // Filler goes in front so the tag stays in the last 128 bytes while the total is exactly the
    // stock size. With one more byte the size no longer matches and the same tag names the file.
    bytes.insert(0, core::StockSizeOf(kSlot) - bytes.size(), '\x55');
    EXPECT_EQ(Name(bytes), core::TitleOf(kSlot));
    EXPECT_EQ(Name("x" + bytes), "Name - Other");
}

TEST_F(TrackNamingTest, AFileNameOfNoSlotGivesNothingAndTouchesNothing) {
    const std::string stem = core::StemOf(kSlot);
    std::string upper = stem;
    for (char& c : upper) {
        // Holds only for the letters a to z, so the stem of this slot must consist of them.
        c = static_cast<char>(c - 'a' + 'A');
    }
    // The match is exact: another case in the stem or extension, the backup's name and a bare stem
    // all belong to no slot.
    for (const std::string& name : {stem + ".MUS", upper + ".mus", stem + ".orig.mus", stem}) {
        // The file is not even looked at: a missing one gives no message either.
        EXPECT_EQ(soundtrack.GetTrackName(game.MusicDir() + fakes::kSeparator + name), "") << name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrackNamingTest, MissingOrUnopenableFileGivesTheMissingFilesMessage) {
    EXPECT_EQ(soundtrack.GetTrackName(MusicPath()), "");
    // A folder in the file's place exists but cannot be opened as a file, and must count as
    // missing too. Hence two messages, one for each call.
    std::filesystem::create_directory(game.Music(core::StemOf(kSlot)));
    EXPECT_EQ(soundtrack.GetTrackName(MusicPath()), "");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& message : dialogs.messages) {
        EXPECT_EQ(message.text,
                  "Your soundtrack is missing some files.  You may run into problems.");
        EXPECT_EQ(message.buttons, host::MsgButtons::OK);
        EXPECT_EQ(message.title, "Gravix 3 Soundtrack Editor");
    }
}

TEST_F(TrackNamingTest, AFailureWhileNamingIsReportedWithItsDescriptionAndPath) {
    // The file opens, but its length cannot be read.
    files.FailAt(fakes::FaultyFileSystem::Step::TryOpenRead, ".mus", EACCES);
    EXPECT_EQ(Name(kAudio + ID3v1Tag("Song", "Band")), "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message is put together from the routine's name, the description of the failure and the
    // path, so the path appears twice: inside the description and on its own at the end.
    const std::string description = "Cannot read \"" + MusicPath() + "\": " + std::strerror(EACCES);
    EXPECT_EQ(dialogs.messages[0].text,
              "err_GetTrackName: \r\n\r\n" + description + "\r\n\r\n" + MusicPath());
    EXPECT_EQ(dialogs.messages[0].title, "Gravix 3 Soundtrack Editor");
}

TEST_F(TrackNamingTest, AnUnreadableTagCountsAsNoTag) {
    // Here the file opens and its length is known, but reading its bytes fails. That costs only
    // the tag, so the name falls back to "Unknown" without a message, unlike the failure in the
    // test before.
    files.FailAt(fakes::FaultyFileSystem::Step::ReadAt, ".mus");
    EXPECT_EQ(Name(kAudio + ID3v1Tag("Song", "Band")), "Unknown");
    EXPECT_TRUE(dialogs.messages.empty());
}

// Bytes of the slot's stock size that end in a tag of their own.
std::string StockSized(const std::string& tag) {
    std::string bytes = tag;
    bytes.insert(0, core::StockSizeOf(kSlot) - bytes.size(), '\x55');
    return bytes;
}

struct SwapCase {
    const char* name;
    std::string opened;   // the music file when the naming opens it
    std::string renamed;  // the file renamed over the path once it is open
    std::string expected;
    std::string renamedName;  // the name of the renamed file, named on its own
};

// Naming looks at both the size and the tags, and both must come from the file that was opened. If
// the path were looked up again halfway, the stock size of one file could be combined with the tag
// of another.
TEST_F(TrackNamingTest, AFileRenamedOverThePathWhileItIsNamedGivesTheOpenedFilesName) {
    const std::string tagged = kAudio + ID3v1Tag("One", "First");
    // Twice the filler makes this file longer than the other tagged one: its tag starts at byte
    // 10000 instead of 5000. Mixing the length of one with the bytes of the other would miss the
    // tag.
    const std::string otherTagged = kAudio + kAudio + ID3v1Tag("Two", "Second");
    const std::string stockSized = StockSized(ID3v1Tag("Other", "Name"));
    const SwapCase cases[] = {
        {"tagged, another tagged file renamed over it", tagged, otherTagged, "First - One",
         "Second - Two"},
        {"stock size, a tagged file renamed over it", stockSized, tagged, core::TitleOf(kSlot),
         "First - One"},
        {"tagged, a file of the stock size renamed over it", tagged, stockSized, "First - One",
         core::TitleOf(kSlot)},
        {"untagged, a tagged file renamed over it", kAudio, tagged, "Unknown", "First - One"},
    };
    const std::string music = game.Music(core::StemOf(kSlot));
    const std::string next = game.In("next.mus");
    bool attempted = false;
    bool renamed = false;
    files.afterOpen = [&](const std::string& path) {
        // Acts once per round. Naming the file again at the end of the round opens the same path,
        // and must not try another rename.
        if (path == MusicPath() && !attempted) {
            attempted = true;
            std::error_code refused;
            // The overload with an error code does not throw, so a refused rename is just noted
            // and the round goes on with the other expectation.
            std::filesystem::rename(next, music, refused);
            renamed = !refused;
        }
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful rename takes this file away, so each round has to write it anew.
        fakes::TempGameFolder::Put(next, c.renamed);
        attempted = false;
        EXPECT_EQ(Name(c.opened), c.expected);
        // Without this check the test would pass even if the hook never ran and nothing was
        // swapped.
        ASSERT_TRUE(attempted);
        // Where a file's name can be given to another while the file is open, it is here;
        // Windows may refuse that, as Wine does, and the path then keeps the opened file.
        ASSERT_TRUE(renamed || !fakes::kRenamesOpenFiles);
        if (renamed) {
            // The other file did take the path, and is named as itself from then on.
            EXPECT_EQ(fakes::TempGameFolder::Read(music), c.renamed);
            EXPECT_EQ(soundtrack.GetTrackName(MusicPath()), c.renamedName);
        } else {
            EXPECT_EQ(fakes::TempGameFolder::Read(music), c.opened);
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrackNamingTest, LoadTrackListGivesEachRowItsState) {
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const std::string path = game.Music(core::StemOf(slot));
        if (slot == 0) {
            fakes::TempGameFolder::Put(path, "");
            // Extends the empty file to the stock size, and the added bytes read as zero. No tag
            // is needed, as the size alone makes the slot stock.
            std::filesystem::resize_file(path, core::StockSizeOf(slot));
        } else if (slot == 1) {
            continue;  // missing
        } else if (slot == 2) {
            // Tags that happen to give the stock title count as stock.
            fakes::TempGameFolder::Put(path, kAudio + fakes::ID3v1TagNaming(core::TitleOf(slot)));
        } else {
            fakes::TempGameFolder::Put(path, kAudio + ID3v1Tag("Song", "Band"));
        }
    }
    soundtrack.SetGameFolder(game.Path());
    soundtrack.LoadTrackList();
    const auto& rows = soundtrack.Rows();
    EXPECT_EQ(rows[0].Caption, core::TitleOf(0));
    EXPECT_EQ(rows[0].State, core::SlotState::Stock);
    // A missing file leaves the caption empty and counts as replaced, so an empty caption is what
    // tells it from a named track.
    EXPECT_EQ(rows[1].Caption, "");
    EXPECT_EQ(rows[1].State, core::SlotState::Replaced);
    EXPECT_EQ(rows[2].Caption, core::TitleOf(2));
    EXPECT_EQ(rows[2].State, core::SlotState::Stock);
    for (int slot = 3; slot < core::kSlotCount; ++slot) {
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].Caption, "Band - Song");
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].State, core::SlotState::Replaced);
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].Stem, core::StemOf(slot));
    }
    // One file is missing, so one message is expected from the whole list.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Your soundtrack is missing some files.  You may run into problems.");
}

TEST_F(TrackNamingTest, RefreshTrackListNamesTheRowsAgainWithoutAWord) {
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        fakes::TempGameFolder::Put(game.Music(core::StemOf(slot)),
                                   kAudio + ID3v1Tag("Song", "Band"));
    }
    soundtrack.SetGameFolder(game.Path());
    soundtrack.LoadTrackList();
    // Changed elsewhere: one slot back to its stock size, one to another tag, one moved away and
    // one replaced by a folder, which no file can be read from.
    const std::string stock = game.Music(core::StemOf(0));
    // Grows the file past its old tag, which is then no longer at the end; the size names the slot
    // anyway.
    std::filesystem::resize_file(stock, core::StockSizeOf(0));
    fakes::TempGameFolder::Put(game.Music(core::StemOf(1)), kAudio + ID3v1Tag("Other", "Act"));
    std::filesystem::remove(game.Music(core::StemOf(2)));
    std::filesystem::remove(game.Music(core::StemOf(3)));
    std::filesystem::create_directory(game.Music(core::StemOf(3)));

    soundtrack.RefreshTrackList();
    const auto& rows = soundtrack.Rows();
    EXPECT_EQ(rows[0].Caption, core::TitleOf(0));
    EXPECT_EQ(rows[0].State, core::SlotState::Stock);
    EXPECT_EQ(rows[1].Caption, "Act - Other");
    EXPECT_EQ(rows[1].State, core::SlotState::Replaced);
    // A refresh that cannot read a file keeps the row's last name, where loading would empty it
    // and show a message. Slots 2 and 3 are the unreadable ones; slot 4 was not touched and serves
    // as a comparison.
    for (int slot : {2, 3, 4}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].Caption, "Band - Song") << "kept as it was";
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].State, core::SlotState::Replaced);
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

// The rows as the common tag forms name them, in the programs' name bytes: UTF-8 on Linux, the ANSI
// code page on Windows (1252 where the tests run), which has "é" but neither "Ω" nor "🎵".
TEST_F(TrackNamingTest, RowsAreNamedFromEveryCommonTagFormInTheNameBytes) {
    using fakes::Utf16Bytes;
    // Must be set before the slot is loaded, because the captions are converted while the tags are
    // read.
    soundtrack.SetTagTextConversion(host::NameBytesFromUtf8);
    soundtrack.SetGameFolder(game.Path());
    const std::u16string title = u"Caf\u00E9 \u03A9";
    const std::u16string artist = u"Ren\u00E9e";
    const std::string titleUtf8 = "Caf\xC3\xA9 \xCE\xA9";
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would become part of it.
    const std::string artistUtf8 =
        "Ren\xC3\xA9"
        "e";
    const auto tag = [](std::uint8_t version, std::uint8_t encoding, const std::string& t,
                        const std::string& a) {
        return ID3v2Builder()
            .Version(version)
            .EncodedFrame("TIT2", encoding, t)
            .EncodedFrame("TPE1", encoding, a)
            .Build();
    };
    // Puts the byte order mark in front, FE FF for big-endian and FF FE for little-endian, which
    // the reader needs to tell the two apart under encoding 1. Encoding 2 is always big-endian and
    // is passed without a mark.
    const auto marked = [](const std::u16string& text, bool bigEndian) {
        return (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) +
               Utf16Bytes(text, bigEndian);
    };
    struct FormCase {
        const char* name;
        std::string bytes;
        std::string utf8;  // the row's name on Linux
        std::string ansi;  // the row's name on Windows
    };
    const std::string utf8Name = artistUtf8 + " - " + titleUtf8;
    const std::string ansiName =
        "Ren\xE9"
        "e - Caf\xE9 ?";
    // Latin-1 text is kept as stored, so its E9 byte reaches the row unchanged on both platforms.
    // In the last case the title is 29 letters, a note and "!": the note takes two UTF-16 units
    // but counts as one character, the 30th, so it stays whole and the "!" is dropped. It becomes
    // 4 bytes in UTF-8 and a single "?" in the code page.
    const FormCase cases[] = {
        {"ID3v2.4 UTF-8", tag(4, 3, titleUtf8, artistUtf8) + kAudio, utf8Name, ansiName},
        {"ID3v2.4 UTF-16BE", tag(4, 2, Utf16Bytes(title, true), Utf16Bytes(artist, true)) + kAudio,
         utf8Name, ansiName},
        {"ID3v2.4 UTF-16 little-endian",
         tag(4, 1, marked(title, false), marked(artist, false)) + kAudio, utf8Name, ansiName},
        // The ID3v1 tag reads right too, but the ID3v2 tag names the file.
        {"ID3v2.3 UTF-16 little-endian",
         tag(3, 1, marked(title, false), marked(artist, false)) + kAudio +
             ID3v1Tag("Cafe", "Renee"),
         utf8Name, ansiName},
        {"ID3v2.3 UTF-16 big-endian", tag(3, 1, marked(title, true), marked(artist, true)) + kAudio,
         utf8Name, ansiName},
        {"ID3v2.3 Latin-1 as stored",
         tag(3, 0, "Caf\xE9",
             "Ren\xE9"
             "e") +
             kAudio,
         "Ren\xE9"
         "e - Caf\xE9",
         "Ren\xE9"
         "e - Caf\xE9"},
        {"30th character outside the code page",
         tag(4, 1, marked(std::u16string(29, u'a') + u"\U0001F3B5!", false), marked(u"", false)) +
             kAudio,
         std::string(29, 'a') + "\xF0\x9F\x8E\xB5", std::string(29, 'a') + "?"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TempGameFolder::Put(game.Music(core::StemOf(kSlot)), c.bytes);
        soundtrack.LoadTrack(kSlot);
        // The table carries both forms, and the platform the tests run on picks the one to compare
        // with.
        EXPECT_EQ(soundtrack.Rows()[kSlot].Caption, fakes::kUtf8Names ? c.utf8 : c.ansi);
        EXPECT_EQ(soundtrack.Rows()[kSlot].State, core::SlotState::Replaced);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
