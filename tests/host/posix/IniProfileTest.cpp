/*
 * Puts small INI files into a scratch folder, reads and writes them through host::IniProfile, and
 * compares both the values returned and the bytes left on disk. The read tests fix how names
 * match, how values are trimmed, unquoted and cut to the buffer, and when the fallback is given.
 * The write tests compare whole files, because a write may touch only its own line and must follow
 * the line ends already there. Several also list the folder afterwards, so that a stray file
 * beside game.ini would show.
 */
#include "host/posix/IniProfile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

// Each test gets a fresh folder and profile. The file is only named here and not created, so a
// test that needs one must put it there first.
class IniProfileTest : public ::testing::Test {
protected:
    // The entry's text as a read through a buffer of `size` characters delivers it.
    std::string ReadString(const std::string& section, const std::string& entry,
                           const std::string& fallback, std::uint32_t size = 255) {
        // The filler makes a missing terminator visible: a character never written stays '#', and
        // the check on buffer[count] fails.
        std::vector<char> buffer(size + 1, '#');
        const std::uint32_t count =
            profile.GetPrivateProfileStringA(section, entry, fallback, buffer.data(), size, file);
        // The count leaves out the terminator, so it must stay below the size even when the text
        // was cut. With a size of 1 that means 0.
        EXPECT_LT(count, size);
        EXPECT_EQ(buffer[count], '\0');
        return std::string(buffer.data(), count);
    }

    ScratchFolder folder;
    // Initialised from folder, so it has to be declared after it.
    std::string file = folder.In("game.ini");
    host::IniProfile profile;
};

// Mixes CR LF and LF line ends, blanks around names and values, a repeated entry and a last line
// without a break. The read and integer tests share it, so a changed line can alter the
// expectations of both.
const std::string kSample =
    "top=outside any section\r\n"
    "[Game]\r\n"
    "  Path = C:\\Games\\GRVX3 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='single'\r\n"
    "Unmatched=\"x'\r\n"
    "Empty=\r\n"
    "Equals=a=b\r\n"
    "Twice=first\r\n"
    "Twice=second\r\n"
    "\t[ Numbers ]\n"
    "\tn = -42abc\n"
    "plus=+7\n"
    "word=x1\n"
    "big=4294967297\n"
    "[Last]\n"
    "unterminated=end";

// The rows also fix the borders of a lookup. The line before the first header belongs to no
// section, not even the one with an empty name, and n is found in Numbers but not in Game. Quotes
// come off only as a matching pair, so "x' keeps both of its marks, and blanks inside a pair stay.
TEST_F(IniProfileTest, FindsSectionsAndEntriesWithoutRegardToCase) {
    ScratchFolder::Put(file, kSample);
    const struct {
        std::string section, entry, expected;
    } cases[] = {
        {"game", "PATH", "C:\\Games\\GRVX3"},
        {"GAME", "quoted", "  spaced  "},
        {"Game", "Single", "single"},
        {"Game", "Unmatched", "\"x'"},
        {"Game", "Empty", ""},
        {"Game", "Equals", "a=b"},
        {"Game", "Twice", "first"},
        {"numbers", "N", "-42abc"},
        {" Numbers\t", " n ", "-42abc"},
        {"Last", "unterminated", "end"},
        {"Game", "top", "fallback"},
        {"", "top", "fallback"},
        {"Game", "Missing", "fallback"},
        {"Missing", "Path", "fallback"},
        {"Game", "n", "fallback"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadString(c.section, c.entry, "fallback"), c.expected)
            << c.section << "/" << c.entry;
    }
}

TEST_F(IniProfileTest, AMissingFileGivesTheFallback) {
    EXPECT_EQ(ReadString("Game", "Path", "fallback"), "fallback");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(ScratchFolder::Exists(file));
}

TEST_F(IniProfileTest, AReadCopiesAtMostOneCharacterLessThanTheBuffer) {
    // 259 characters: the default buffer of 255 has room for 254 and the terminator, so exactly
    // the run of a's comes back and "bcdef" is cut.
    const std::string longText = std::string(254, 'a') + "bcdef";
    ScratchFolder::Put(file, "[Game]\nLong=" + longText + "\n");
    EXPECT_EQ(ReadString("Game", "Long", ""), longText.substr(0, 254));
    // The fallback is cut by the same rule as a value from the file.
    EXPECT_EQ(ReadString("Game", "Missing", longText), longText.substr(0, 254));
    EXPECT_EQ(ReadString("Game", "Long", "", 4), "aaa");
    EXPECT_EQ(ReadString("Game", "Long", "", 1), "");
}

// The fallback is 5, a number no entry holds, so a 5 shows that no digits were read. "-42abc"
// stops at the a and gives -42, returned as the unsigned 4294967254; 4294967297 is 2^32 + 1 and
// wraps to 1.
TEST_F(IniProfileTest, IntegersAreTheLeadingSignedDigitsOrTheFallback) {
    ScratchFolder::Put(file, kSample);
    const struct {
        std::string section, entry;
        std::uint32_t expected;
    } cases[] = {
        {"Numbers", "n", static_cast<std::uint32_t>(-42)},
        {"Numbers", "plus", 7},
        {"Numbers", "word", 5},
        {"Numbers", "big", 1},  // wraps to 32 bits as the Windows call does
        {"Game", "Empty", 5},
        {"Game", "Missing", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile.GetPrivateProfileIntA(c.section, c.entry, 5, file), c.expected)
            << c.entry;
    }
    EXPECT_EQ(profile.GetPrivateProfileIntA("Game", "Path", -1, folder.In("missing.ini")),
              static_cast<std::uint32_t>(-1));
}

// Besides the replaced line, the rows fix where a new one goes. An entry follows the last filled
// line of its section, ahead of the blank lines that set off the next one. After "[a]" with no
// break the result is "[a]\nz=3", still without a break at the end, whereas a newly added section
// always ends with one.
TEST_F(IniProfileTest, AWriteChangesOnlyItsOwnLine) {
    const struct {
        const char* name;
        std::string before, section, entry, value, after;
    } cases[] = {
        {.name = "replace",
         .before = "[a]\nx=1\ny=2\n",
         .section = "a",
         .entry = "x",
         .value = "9",
         .after = "[a]\nx=9\ny=2\n"},
        {.name = "replace in a CR LF file, any case",
         .before = "; note\r\n[A]\r\n  X = 1 \r\n[B]\r\nX=1\r\n",
         .section = "a",
         .entry = "x",
         .value = "new",
         .after = "; note\r\n[A]\r\nx=new\r\n[B]\r\nX=1\r\n"},
        {.name = "replace the first of two",
         .before = "[a]\nx=1\nx=2\n[a]\nx=3\n",
         .section = "a",
         .entry = "x",
         .value = "0",
         .after = "[a]\nx=0\nx=2\n[a]\nx=3\n"},
        {.name = "replace the last line without its line break",
         .before = "[a]\nx=1",
         .section = "a",
         .entry = "x",
         .value = "2",
         .after = "[a]\nx=2"},
        {.name = "append after the last filled line",
         .before = "[a]\nx=1\n\n[b]\ny=2\n",
         .section = "a",
         .entry = "z",
         .value = "3",
         .after = "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {.name = "append in a CR LF file",
         .before = "[a]\r\nx=1\r\n\r\n",
         .section = "A",
         .entry = "z",
         .value = "3",
         .after = "[a]\r\nx=1\r\nz=3\r\n\r\n"},
        {.name = "append to a section at the very end",
         .before = "[a]",
         .section = "a",
         .entry = "z",
         .value = "3",
         .after = "[a]\nz=3"},
        {.name = "append a section",
         .before = "[a]\nx=1\n",
         .section = "b",
         .entry = "y",
         .value = "2",
         .after = "[a]\nx=1\n[b]\ny=2\n"},
        {.name = "append a section after a last line without break",
         .before = "[a]\r\nx=1",
         .section = "b",
         .entry = "y",
         .value = "2",
         .after = "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        {.name = "write into an empty file",
         .before = "",
         .section = "b",
         .entry = "y",
         .value = "",
         .after = "[b]\ny=\n"},
        {.name = "keep odd bytes elsewhere",
         .before = "\xEF\xBB\xBF[a]\n\t; \xE9t\xE9\n x = 1\n",
         .section = "a",
         .entry = "x",
         .value = "2",
         .after = "\xEF\xBB\xBF[a]\n\t; \xE9t\xE9\nx=2\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder::Put(file, c.before);
        EXPECT_TRUE(profile.WritePrivateProfileStringA(c.section, c.entry, c.value, file))
            << c.name;
        EXPECT_EQ(ScratchFolder::Read(file), c.after) << c.name;
    }
    // After all the writes no helper file may be left beside the profile.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{"game.ini"});
}

TEST_F(IniProfileTest, ALastLineKeepsItsMeaningWhenAWriteEndsIt) {
    // The write adds the line break that the last line lacks; its carriage returns must read the
    // same before and after, or the entry lands where the next read does not look, or an entry
    // already there gains a carriage return. In a CR LF file a carriage return at the end is the
    // first half of the break the write adds.
    const struct {
        const char* before;
        const char* after;
        const char* section;  // where an entry of the file stands, or null
        const char* kept;     // what that entry "x" reads, before and after
    } cases[] = {
        {"[s\r\r", "[s\r\r\n[s]\ne=v\n", nullptr, nullptr},
        {"[s]\r", "[s]\r\ne=v", nullptr, nullptr},
        {"[t]\nx=1\r\r", "[t]\nx=1\r\r\n[s]\ne=v\n", "t", "1\r"},
        {"[s]\r\nx=1\r", "[s]\r\nx=1\r\ne=v", "s", "1"},
        {"[t]\r\nx=1\r", "[t]\r\nx=1\r\n[s]\r\ne=v\r\n", "t", "1"},
        {"[s]\r\nx=1\r\r", "[s]\r\nx=1\r\r\ne=v", "s", "1\r"},
    };
    // Builds the text from the count rather than up to the terminator, and keeps carriage returns,
    // which are what this test compares.
    const auto read = [&](const char* section, const char* entry) {
        char buffer[16];
        const std::uint32_t count = profile.GetPrivateProfileStringA(section, entry, "default",
                                                                     buffer, sizeof buffer, file);
        return std::string(buffer, count);
    };
    for (const auto& c : cases) {
        ScratchFolder::Put(file, c.before);
        if (c.section != nullptr) {
            // Checked before the write too, so that the same check afterwards proves the reading
            // did not change. In "x=1\r\r" one carriage return counts as part of the line's end
            // and the other belongs to the value, giving "1\r" both times.
            ASSERT_EQ(read(c.section, "x"), c.kept) << c.before;
        }
        ASSERT_TRUE(profile.WritePrivateProfileStringA("s", "e", "v", file)) << c.before;
        EXPECT_EQ(ScratchFolder::Read(file), c.after) << c.before;
        EXPECT_EQ(read("s", "e"), "v") << c.before;
        if (c.section != nullptr) {
            EXPECT_EQ(read(c.section, "x"), c.kept) << c.before;
        }
    }
}

TEST_F(IniProfileTest, AWriteCreatesAMissingFileAndReadsBack) {
    const std::string path = folder.Path() + "\\new.ini";  // "\" separates folders
    ASSERT_TRUE(profile.WritePrivateProfileStringA("Game", "Path", "C:\\Games", path));
    // To a POSIX file system a backslash is an ordinary character of a name. Without the
    // translation the file would get another name, and this read of new.ini would miss it.
    EXPECT_EQ(ScratchFolder::Read(folder.In("new.ini")), "[Game]\nPath=C:\\Games\n");
    char buffer[32];
    EXPECT_EQ(profile.GetPrivateProfileStringA("game", "path", "", buffer, 32, path), 8u);
    EXPECT_EQ(std::string(buffer), "C:\\Games");
}

TEST_F(IniProfileTest, AWriteKeepsTheFilesPermissions) {
    ScratchFolder::Put(file, "[a]\nx=1\n");
    // A file made anew would take its mode from the umask, so a write that replaces the file has
    // to carry 0640 over.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(profile.WritePrivateProfileStringA("a", "x", "2", file));
    EXPECT_EQ(ScratchFolder::Mode(file), 0640u);
}

TEST_F(IniProfileTest, AWriteIntoAMissingFolderFails) {
    EXPECT_FALSE(profile.WritePrivateProfileStringA("a", "x", "1", folder.In("none/game.ini")));
    // The missing folder must not be made either, nor anything left where the write was tried.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{});
}

TEST_F(IniProfileTest, TextsThatWouldAddLinesAreRefusedAndNothingIsWritten) {
    const std::string before = "[a]\r\nx=1\r\n";
    ScratchFolder::Put(file, before);
    const struct {
        std::string section, entry, value;
    } cases[] = {
        {"a", "x", "2\r\n[evil]"},
        {"a", "x", "2\nmore=1"},
        {"a", "x", "2\r"},
        {"a", "x", std::string("2\0tail", 6)},
        {"a\n", "x", "2"},
        {"a", "x\ny", "2"},
        {"a", std::string("x\0", 2), "2"},
    };
    // Every row is tried on a file that exists and on one that does not, because a refusal must
    // come before a new file is created. The explicit lengths in two rows keep the zero character
    // in the string; without them the text would end in front of it and be valid.
    for (const auto& c : cases) {
        EXPECT_FALSE(profile.WritePrivateProfileStringA(c.section, c.entry, c.value, file));
        EXPECT_FALSE(profile.WritePrivateProfileStringA(c.section, c.entry, c.value,
                                                        folder.In("fresh.ini")));
    }
    EXPECT_EQ(ScratchFolder::Read(file), before);
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{"game.ini"});
}

}  // namespace
