/*
 * Pins down the slot lists and the helpers that split them, build paths from them and read names
 * and slots back out of paths. The checks work on strings and numbers alone, so the folders they
 * name need not exist. Path tables hold rows for both separators, and each row is marked with the
 * platform it holds for; rows for the other platform are compiled but skipped at run time. The
 * slot lookup test relies on the stem form that an earlier test establishes.
 */
#include "core/Catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "core/GameFolder.h"
#include "core/Soundtrack.h"
#include "fakes/PlatformFacts.h"

namespace {

// Twenty elements give twenty-one pieces because each list also ends in a comma. The size is
// asserted, not just expected, since the fixed indexes below would read past the end of a shorter
// vector.
TEST(CatalogueTest, EachListSplitsIntoTwentyElementsAndAnEmptyPiece) {
    for (const std::string_view list : {core::TrackStems, core::TrackTitles, core::StockSizes}) {
        const std::vector<std::string> pieces = core::SplitList(list);
        ASSERT_EQ(pieces.size(), 21u) << list;
        EXPECT_EQ(pieces[20], "");
        // Rules out a list of nineteen elements closed by two commas, which would also split into
        // twenty-one pieces with an empty last one.
        EXPECT_EQ(pieces[19].empty(), false);
    }
}

// The piece count is the number of commas plus one: "a,,b," has three commas and gives four
// pieces, and an empty text gives one empty piece instead of an empty vector.
TEST(CatalogueTest, SplitKeepsEmptyPiecesAndNoLimit) {
    EXPECT_EQ(core::SplitList(""), std::vector<std::string>{""});
    EXPECT_EQ(core::SplitList("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));
}

// A stem is three to seven different lower-case letters and belongs to one slot only; a title
// holds " - " and at most 42 bytes; a stock size has seven digits.
TEST(CatalogueTest, ElementsHaveTheirFixedForms) {
    std::set<std::string> stems;
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const std::string& stem = core::StemOf(slot);
        EXPECT_GE(stem.size(), 3u) << stem;
        EXPECT_LE(stem.size(), 7u) << stem;
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << stem;
        // A set drops repeats, so a stem such as "abca" would give three letters against a length
        // of four and fail.
        EXPECT_EQ(std::set<char>(stem.begin(), stem.end()).size(), stem.size()) << stem;
        stems.insert(stem);

        const std::string& title = core::TitleOf(slot);
        EXPECT_LE(title.size(), 42u) << title;
        EXPECT_NE(title.find(" - "), std::string::npos) << title;

        EXPECT_GE(core::StockSizeOf(slot), 1000000u);
        EXPECT_LE(core::StockSizeOf(slot), 9999999u);
    }
    // Two slots sharing a stem would share one music file and one backup; a repeat leaves fewer
    // than twenty entries here.
    EXPECT_EQ(stems.size(), 20u);
}

// The platforms a row of the path tables holds for.
enum class On { Linux, Windows, Both };

// Never Both, which is a mark for table rows only; HoldsHere therefore has to accept that value
// separately.
constexpr On kHere = fakes::kWindowsPaths ? On::Windows : On::Linux;

bool HoldsHere(On on) {
    return on == On::Both || on == kHere;
}

// Each path is the game folder, one separator and a fixed tail, whatever the folder ends in. The
// stem goes in as given: "abc" need not be one from the catalogue.
TEST(CatalogueTest, PathsArePlainConcatenations) {
    struct JoinCase {
        On on;
        const char* gameFolder;
        const char* musicFolder;
        const char* musicFile;  // of the stem "abc"
        const char* backupFile;
        const char* gameExecutable;
    };
    const JoinCase cases[] = {
        {.on = On::Windows,
         .gameFolder = "C:\\Games\\G3",
         .musicFolder = "C:\\Games\\G3\\data\\music\\",
         .musicFile = "C:\\Games\\G3\\data\\music\\abc.mus",
         .backupFile = "C:\\Games\\G3\\data\\music\\abc.orig.mus",
         .gameExecutable = "C:\\Games\\G3\\vantor3.exe"},
        // Nothing removes the doubled separator of a folder that ends in one.
        {.on = On::Windows,
         .gameFolder = "D:\\",
         .musicFolder = "D:\\\\data\\music\\",
         .musicFile = "D:\\\\data\\music\\abc.mus",
         .backupFile = "D:\\\\data\\music\\abc.orig.mus",
         .gameExecutable = "D:\\\\vantor3.exe"},
        {.on = On::Linux,
         .gameFolder = "/home/u/GRVX3",
         .musicFolder = "/home/u/GRVX3/data/music/",
         .musicFile = "/home/u/GRVX3/data/music/abc.mus",
         .backupFile = "/home/u/GRVX3/data/music/abc.orig.mus",
         .gameExecutable = "/home/u/GRVX3/vantor3.exe"},
        {.on = On::Linux,
         .gameFolder = "/",
         .musicFolder = "//data/music/",
         .musicFile = "//data/music/abc.mus",
         .backupFile = "//data/music/abc.orig.mus",
         .gameExecutable = "//vantor3.exe"},
        // On Linux a "\" is part of a folder's name: "game\one" is one folder.
        {.on = On::Linux,
         .gameFolder = "game\\one",
         .musicFolder = "game\\one/data/music/",
         .musicFile = "game\\one/data/music/abc.mus",
         .backupFile = "game\\one/data/music/abc.orig.mus",
         .gameExecutable = "game\\one/vantor3.exe"},
        {.on = On::Linux,
         .gameFolder = "C:\\Games\\G3",
         .musicFolder = "C:\\Games\\G3/data/music/",
         .musicFile = "C:\\Games\\G3/data/music/abc.mus",
         .backupFile = "C:\\Games\\G3/data/music/abc.orig.mus",
         .gameExecutable = "C:\\Games\\G3/vantor3.exe"},
    };
    for (const JoinCase& c : cases) {
        if (!HoldsHere(c.on)) {
            continue;
        }
        // All rows share the same four checks, so the folder is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.gameFolder);
        EXPECT_EQ(core::MusicFolder(c.gameFolder), c.musicFolder);
        EXPECT_EQ(core::MusicFile(c.gameFolder, "abc"), c.musicFile);
        EXPECT_EQ(core::BackupFile(c.gameFolder, "abc"), c.backupFile);
        EXPECT_EQ(core::GameExecutable(c.gameFolder), c.gameExecutable);
    }
}

// The base name is cut at the last dot only, so "a.b.mp3" gives "a.b", and a name without a dot
// stays whole. A path that ends in a separator gives two empty names.
TEST(CatalogueTest, FileNameIsTheTextAfterTheLastSeparator) {
    struct NameCase {
        On on;
        const char* path;
        const char* fileName;
        const char* baseName;  // the file name up to its last ".", as a stamped tag names it
    };
    const NameCase cases[] = {
        {.on = On::Both,
         .path = "/home/u/Music/my song.mp3",
         .fileName = "my song.mp3",
         .baseName = "my song"},
        {.on = On::Both, .path = "plain.mus", .fileName = "plain.mus", .baseName = "plain"},
        {.on = On::Both, .path = "/home/u/a.b.mp3", .fileName = "a.b.mp3", .baseName = "a.b"},
        {.on = On::Both, .path = "/home/u/", .fileName = "", .baseName = ""},
        {.on = On::Both, .path = "", .fileName = "", .baseName = ""},
        // Windows reads "/" between folders as it reads "\".
        {.on = On::Windows,
         .path = "C:\\Music\\My.Song.mp3",
         .fileName = "My.Song.mp3",
         .baseName = "My.Song"},
        {.on = On::Windows,
         .path = "/home/u\\mixed/dir\\last.mus",
         .fileName = "last.mus",
         .baseName = "last"},
        {.on = On::Windows, .path = "C:\\Music\\", .fileName = "", .baseName = ""},
        {.on = On::Windows, .path = "in/my\\song.mp3", .fileName = "song.mp3", .baseName = "song"},
        // Linux separates at "/" only; a "\" stays in the name.
        {.on = On::Linux,
         .path = "C:\\Music\\My.Song.mp3",
         .fileName = "C:\\Music\\My.Song.mp3",
         .baseName = "C:\\Music\\My.Song"},
        {.on = On::Linux,
         .path = "/home/u\\mixed/dir\\last.mus",
         .fileName = "dir\\last.mus",
         .baseName = "dir\\last"},
        {.on = On::Linux,
         .path = "C:\\Music\\",
         .fileName = "C:\\Music\\",
         .baseName = "C:\\Music\\"},
        {.on = On::Linux,
         .path = "in/my\\song.mp3",
         .fileName = "my\\song.mp3",
         .baseName = "my\\song"},
    };
    for (const NameCase& c : cases) {
        if (!HoldsHere(c.on)) {
            continue;
        }
        SCOPED_TRACE(c.path);
        EXPECT_EQ(core::FileNameOf(c.path), c.fileName);
        // Takes the whole path, as FileNameOf does, so a caller need not strip the folders first.
        EXPECT_EQ(core::BaseNameOf(c.path), c.baseName);
    }
}

TEST(CatalogueTest, SlotLookupIsExactAndCaseSensitive) {
    // The first and last slots check both ends of the range. Slot 0 is a real answer, distinct
    // from nullopt, so callers must test for a value and not for a nonzero number.
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(0) + ".mus"), 0);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(19) + ".mus"), 19);
    std::string upper = core::StemOf(4);
    for (char& c : upper) {
        // Moves a letter by its distance from 'a', so 'c' becomes 'C'. This holds only for a to z,
        // the letters stems are made of. The arithmetic is done in int, hence the cast back.
        c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(core::SlotOfFileName(upper + ".mus"), std::nullopt);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4) + ".MUS"), std::nullopt);
    // A backup's name also starts with the stem and ends in ".mus", yet must not count as the
    // slot's music file.
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4) + ".orig.mus"), std::nullopt);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4)), std::nullopt);
}

}  // namespace
