/*
 * Checks the text conversion and the building of the ID3v2 tag that names a song's artist and
 * title. Latin1Text is tested alone on UTF-8 input, while BuildSongTag is given text already in
 * Latin-1. Its tags are put before filler bytes and read back through ID3v1v2, so the writer is
 * held to what that reader finds.
 */
#include "audio/SongTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "id3/ID3v1v2.h"
#include "id3/MemorySource.h"

namespace {

TEST(SongTagTest, TextBecomesSingleByteLatin1) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string expected;
    };
    // A valid character beyond Latin-1 becomes one question mark, while malformed input gives one
    // for each bad byte: E0 80 AF gives three. In "A\xE9t\xC3" the t survives, because it does not
    // continue the sequence E9 began. Text left with only question marks and spaces becomes empty.
    // The cut comes before the last trim: 253 letters and two spaces are cut to 254 bytes, then
    // lose the remaining space.
    const std::vector<Case> cases = {
        {"plain ASCII", "Night Drive", "Night Drive"},
        {"accents within Latin-1", "Caf\xC3\xA9 \xC3\x9C", "Caf\xE9 \xDC"},
        {"characters beyond Latin-1", "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC", "Tokyo ?? ?"},
        {"a four-byte character",
         "A\xF0\x9F\x8E\xB5"
         "B",
         "A?B"},
        {"bytes that are not UTF-8", "A\xE9t\xC3", "A?t?"},
        {"an over-long form", "A\xE0\x80\xAF", "A???"},
        {"control characters dropped", "Line\none\ttab\x7F\xC2\x85", "Lineonetab"},
        {"spaces trimmed", "   Song  ", "Song"},
        {"nothing of its own left", "\xE6\x9D\xB1 \xE4\xBA\xAC", ""},
        {"empty", "", ""},
        {"cut to the frame's room", std::string(300, 'x'), std::string(254, 'x')},
        {"cut, then trimmed", std::string(253, 'x') + "  yy", std::string(253, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(audio::Latin1Text(c.utf8), c.expected);
    }
}

// The tag as the tool's own narrow reader reads it, with its fields' padding trimmed.
struct ReadBack {
    bool found;
    std::string artist;
    std::string title;
};

// Keeps what comes before the first NUL, or the whole field if there is none, then drops trailing
// spaces. Leading spaces stay.
std::string Trimmed(const std::string& field) {
    const std::string text = field.substr(0, field.find('\0'));
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// One call fills both tag versions, but only the ID3v2 result is returned, as that is the kind
// under test.
ReadBack Read(const std::string& fileBytes) {
    id3::MemorySource source(fileBytes);
    id3::TagInfo v1;
    id3::TagInfo v2;
    id3::ID3v1v2 reader;
    reader.ReadID3Tags(source, v1, v2);
    return {v2.Found, Trimmed(v2.Artist), Trimmed(v2.Title)};
}

TEST(SongTagTest, TheToolsReaderNamesTheSongFromTheTag) {
    struct Case {
        const char* what;
        std::string artist;
        std::string title;
        std::string shownArtist;  // the reader keeps 30 bytes of each
        std::string shownTitle;
    };
    const std::vector<Case> cases = {
        {"both", "The Testers", "Sine at 440", "The Testers", "Sine at 440"},
        {"Latin-1 bytes", "Caf\xE9",
         "\xDC"
         "ber",
         "Caf\xE9",
         "\xDC"
         "ber"},
        {"artist only", "Solo", "", "Solo", ""},
        {"title only", "", "Untitled Jam", "", "Untitled Jam"},
        {"the longest texts", std::string(254, 'a'), std::string(254, 'b'), std::string(30, 'a'),
         std::string(30, 'b')},
    };
    const std::string audio(2000, '\x55');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = audio::BuildSongTag(c.artist, c.title);
        // An ID3v2 header alone takes ten bytes.
        ASSERT_GE(tag.size(), 10u);
        // The length 5 is explicit because the revision byte is zero and would otherwise end the
        // literal.
        EXPECT_EQ(tag.substr(0, 5), std::string("ID3\x03\x00", 5));
        const ReadBack read = Read(tag + audio);
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.artist, c.shownArtist);
        EXPECT_EQ(read.title, c.shownTitle);
    }
}

// With both names empty the result is no bytes at all, not a header without frames.
TEST(SongTagTest, NoNamesMeansNoTag) {
    EXPECT_EQ(audio::BuildSongTag("", ""), "");
}

}  // namespace
