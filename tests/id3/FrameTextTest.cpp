#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/ID3Builder.h"
#include "id3/ID3v1v2.h"
#include "id3/MemorySource.h"
#include "id3/TagInfo.h"

namespace {

using namespace std::string_literals;
using fakes::ID3v2Builder;
using fakes::Utf16Bytes;
using id3::TagInfo;

// Text frames' encoding bytes.
constexpr std::uint8_t kLatin1 = 0;
constexpr std::uint8_t kUtf16 = 1;
constexpr std::uint8_t kUtf16BigEndian = 2;
constexpr std::uint8_t kUtf8 = 3;

// UTF-16 text after its byte-order mark, little-endian (FF FE) or big-endian (FE FF).
std::string MarkedLittle(const std::u16string& text) {
    return "\xFF\xFE"s + Utf16Bytes(text, false);
}
std::string MarkedBig(const std::u16string& text) {
    return "\xFE\xFF"s + Utf16Bytes(text, true);
}

std::string Spaces(std::size_t n) {
    return std::string(n, ' ');
}

// "Café Ω" in UTF-8: six characters in nine bytes.
const std::string kCafeOmega = "Caf\xC3\xA9 \xCE\xA9";
// The replacement character U+FFFD in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// A tag of `version` with a title frame and an artist frame, each of `encoding`, then audio.
std::string Tagged(std::uint8_t version, std::uint8_t encoding, const std::string& title,
                   const std::string& artist = "") {
    ID3v2Builder tag;
    tag.Version(version);
    const bool v2 = version == 2;
    tag.EncodedFrame(v2 ? "TT2" : "TIT2", encoding, title);
    if (!artist.empty()) {
        tag.EncodedFrame(v2 ? "TOA" : "TPE1", encoding, artist);
    }
    return tag.Padding(16).Build() + "\xFF\xFB\x90\x64"s + std::string(300, 'U');
}

TagInfo Read(const std::string& file, id3::NameBytesConversion toNameBytes = nullptr) {
    id3::MemorySource source(file);
    TagInfo v1;
    TagInfo v2;
    id3::ID3v1v2(toNameBytes).ReadID3Tags(source, v1, v2);
    return v2;
}

struct FormCase {
    const char* name;
    std::string file;
    std::string title;   // the record's field, as the naming gets it
    std::string artist;  // empty: the artist field stays as a fresh record has it
};

// The common tag forms, and the forms that stay bytes: text is decoded to UTF-8 before the cut to
// 30 characters, and padded with spaces to 30 characters.
TEST(FrameTextTest, EachTagFormGivesItsNameInUtf8) {
    const std::u16string cafeOmega = u"Caf\u00E9 \u03A9";
    const std::string noiseUtf8 = "N\xC3\xB8ise";  // five characters
    const FormCase cases[] = {
        {"ID3v2.4 UTF-8", Tagged(4, kUtf8, kCafeOmega, noiseUtf8), kCafeOmega + Spaces(24),
         noiseUtf8 + Spaces(25)},
        {"ID3v2.4 UTF-16BE", Tagged(4, kUtf16BigEndian, Utf16Bytes(cafeOmega, true)),
         kCafeOmega + Spaces(24), ""},
        {"ID3v2.4 UTF-16 marked little-endian", Tagged(4, kUtf16, MarkedLittle(cafeOmega)),
         kCafeOmega + Spaces(24), ""},
        {"ID3v2.4 UTF-16 marked big-endian", Tagged(4, kUtf16, MarkedBig(cafeOmega)),
         kCafeOmega + Spaces(24), ""},
        // The form that showed as "ÿþA - ÿþN", cut at the first zero byte.
        {"ID3v2.3 UTF-16 marked little-endian",
         Tagged(3, kUtf16, MarkedLittle(cafeOmega), MarkedLittle(u"N\u00F8ise")),
         kCafeOmega + Spaces(24), noiseUtf8 + Spaces(25)},
        {"ID3v2.3 UTF-16 marked big-endian",
         Tagged(3, kUtf16, MarkedBig(cafeOmega), MarkedBig(u"N\u00F8ise")), kCafeOmega + Spaces(24),
         noiseUtf8 + Spaces(25)},
        {"ID3v2.2 UTF-16 marked", Tagged(2, kUtf16, MarkedLittle(cafeOmega)),
         kCafeOmega + Spaces(24), ""},
        // ISO-8859-1 stays the bytes it is stored as, cut to 30 bytes.
        {"ID3v2.3 Latin-1 unchanged", Tagged(3, kLatin1, "Caf\xE9", "N\xF8ise"),
         "Caf\xE9" + Spaces(26), "N\xF8ise" + Spaces(25)},
        {"ID3v2.3 Latin-1 cut at 30 bytes", Tagged(3, kLatin1, std::string(29, 'a') + "\xE9zz"),
         std::string(29, 'a') + "\xE9", ""},
        {"ID3v2.4 Latin-1 unchanged", Tagged(4, kLatin1, "Caf\xE9"), "Caf\xE9" + Spaces(26), ""},
        // Encodings the version does not define, or no standard does, are read as before.
        {"ID3v2.3 encoding 3 kept as bytes", Tagged(3, kUtf8, std::string(29, 'a') + "\xC3\xA9"),
         std::string(29, 'a') + "\xC3", ""},
        {"ID3v2.3 encoding 2 kept as bytes", Tagged(3, kUtf16BigEndian, "\0A"s),
         "\0A"s + Spaces(28), ""},
        {"ID3v2.4 encoding 4 kept as bytes", Tagged(4, 4, "Song"), "Song" + Spaces(26), ""},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TagInfo v2 = Read(c.file);
        EXPECT_TRUE(v2.Found);
        EXPECT_EQ(v2.Title, c.title);
        EXPECT_EQ(v2.Artist, c.artist.empty() ? TagInfo().Artist : c.artist);
    }
}

// What the decoding makes of broken and unusual text, and where the cut falls.
TEST(FrameTextTest, TheCutKeepsWholeCharactersAndBrokenTextBecomesReplacements) {
    const std::string a29(29, 'a');
    const std::u16string u29(29, u'a');
    const FormCase cases[] = {
        // A cut at 30 bytes would fall inside "é", at 30 code units inside the pair of U+1F3B5.
        {"30th character of two bytes", Tagged(4, kUtf8, a29 + "\xC3\xA9zz"), a29 + "\xC3\xA9", ""},
        {"29th and 30th characters of four bytes",
         Tagged(4, kUtf8, std::string(28, 'a') + "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5" + "b"),
         std::string(28, 'a') + "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5", ""},
        {"30th character a surrogate pair", Tagged(4, kUtf16, MarkedLittle(u29 + u"\U0001F3B5b")),
         a29 + "\xF0\x9F\x8E\xB5", ""},
        {"surrogate pair in ID3v2.3", Tagged(3, kUtf16, MarkedBig(u"\U0001F3B5")),
         "\xF0\x9F\x8E\xB5" + Spaces(29), ""},
        {"odd length drops the last byte", Tagged(4, kUtf16, MarkedLittle(u"AB") + "C"),
         "AB" + Spaces(28), ""},
        {"lone high surrogate",
         Tagged(4, kUtf16, MarkedLittle(u"A") + "\x00\xD8"s + Utf16Bytes(u"B", false)),
         "A" + kReplacement + "B" + Spaces(27), ""},
        {"lone low surrogate", Tagged(4, kUtf16BigEndian, "\xDC\x00\x00\x41"s),
         kReplacement + "A" + Spaces(28), ""},
        {"high surrogate at the end", Tagged(3, kUtf16, MarkedLittle(u"A") + "\x3D\xD8"s),
         "A" + kReplacement + Spaces(28), ""},
        {"no mark, little-endian", Tagged(3, kUtf16, Utf16Bytes(u"Song", false)),
         "Song" + Spaces(26), ""},
        {"no mark, big-endian", Tagged(3, kUtf16, Utf16Bytes(u"Song", true)), "Song" + Spaces(26),
         ""},
        {"no mark, no Latin letter first", Tagged(4, kUtf16, Utf16Bytes(u"\u03A9", false)),
         "\xCE\xA9" + Spaces(29), ""},
        {"mark alone", Tagged(3, kUtf16, "\xFF\xFE"s), Spaces(30), ""},
        {"double NUL ends the text",
         Tagged(3, kUtf16, MarkedLittle(u"AB") + "\0\0"s + Utf16Bytes(u"CD", false)),
         "AB" + Spaces(28), ""},
        // 41 00 00 01: the zero bytes of two characters are no terminator.
        {"zero bytes of two characters", Tagged(3, kUtf16, MarkedLittle(u"A\u0100")),
         "A\xC4\x80" + Spaces(28), ""},
        {"ID3v2.4 values parted by NUL", Tagged(4, kUtf8, "One\0Two"s), "One" + Spaces(27), ""},
        {"ID3v2.4 UTF-16 values, each marked",
         Tagged(4, kUtf16, MarkedLittle(u"One") + "\0\0"s + MarkedLittle(u"Two")),
         "One" + Spaces(27), ""},
        {"broken UTF-8",
         Tagged(4, kUtf8,
                "A\xC3"
                "B\xE2\x82"s),
         "A" + kReplacement + "B" + kReplacement + kReplacement + Spaces(25), ""},
        {"UTF-8 surrogate", Tagged(4, kUtf8, "\xED\xA0\x80!"s),
         kReplacement + kReplacement + kReplacement + "!" + Spaces(26), ""},
        {"mark before UTF-8", Tagged(4, kUtf8, "\xEF\xBB\xBFSong"), "Song" + Spaces(26), ""},
        {"mark before UTF-16BE", Tagged(4, kUtf16BigEndian, MarkedBig(u"Song")),
         "Song" + Spaces(26), ""},
        {"empty UTF-8", Tagged(4, kUtf8, ""), Spaces(30), ""},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TagInfo v2 = Read(c.file);
        EXPECT_TRUE(v2.Found);
        EXPECT_EQ(v2.Title, c.title);
    }
}

TEST(FrameTextTest, YearAndGenreAreDecodedToo) {
    const std::string file = ID3v2Builder()
                                 .Version(4)
                                 .EncodedFrame("TDRC", kUtf16, MarkedLittle(u"2001-05-03"))
                                 .EncodedFrame("TCON", kUtf16, MarkedLittle(u"(17)M\u00FCnchen"))
                                 .Build() +
                             std::string(300, 'U');
    const TagInfo v2 = Read(file);
    EXPECT_EQ(v2.Year, "2001");
    EXPECT_EQ(v2.Genre, "M\xC3\xBCnchen");

    const TagInfo v3 = Read(ID3v2Builder()
                                .EncodedFrame("TYER", kUtf16, MarkedBig(u"99"))
                                .EncodedFrame("TCON", kUtf16, MarkedBig(u"Rock"))
                                .Build() +
                            std::string(300, 'U'));
    EXPECT_EQ(v3.Year, "99  ");
    EXPECT_EQ(v3.Genre, "Rock");
}

// A conversion that shows what it was handed.
std::string Bracketed(const std::string& utf8) {
    return "[" + utf8 + "]";
}

// Decoded text reaches the platform's conversion as whole fields, cut and padded in characters;
// text kept as bytes never does.
TEST(FrameTextTest, DecodedFieldsGoThroughTheConversionWholeAndBytesDoNot) {
    const std::string file = ID3v2Builder()
                                 .Version(4)
                                 .EncodedFrame("TIT2", kUtf8, kCafeOmega)
                                 .EncodedFrame("TPE1", kLatin1, "Caf\xE9")
                                 .EncodedFrame("TCON", kUtf8, "(17)Rock")
                                 .Build() +
                             std::string(300, 'U');
    const TagInfo v2 = Read(file, Bracketed);
    EXPECT_EQ(v2.Title, "[" + kCafeOmega + Spaces(24) + "]");
    EXPECT_EQ(v2.Artist, "Caf\xE9" + Spaces(26));
    EXPECT_EQ(v2.Genre, "[Rock]");

    id3::ID3v1v2 reader;
    id3::MemorySource source(file);
    TagInfo v1;
    TagInfo later;
    reader.SetNameBytes(Bracketed);
    reader.ReadID3Tags(source, v1, later);
    EXPECT_EQ(later, v2);
}

}  // namespace
