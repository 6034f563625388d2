// Writes the fuzz targets' seed inputs that are built from the tests' byte builders into
// CORPUS-DIR/<target>/, each named after what it holds. Usage: make_fuzz_seeds CORPUS-DIR
//
// The seeds tagged by real taggers lie beside these and are made by corpus/make-tagged-seeds.sh;
// the MP3 seeds of a real encoder are made by corpus/make-mp3-seeds.sh.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "FuzzText.h"
#include "audio/GainShift.h"
#include "audio/MpegFrame.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"

namespace {

using namespace std::string_literals;
using fakes::ID3v1Tag;
using fakes::ID3v2Builder;
using fuzz::CodePointBytes;
using Seeds = std::vector<std::pair<std::string, std::string>>;

// MPEG audio bytes: a frame header, then filler that holds no tag identifier.
std::string Audio(std::size_t length) {
    // `length` counts the whole block, header included, and must be at least 4: a smaller value
    // would wrap the unsigned subtraction and make std::string throw. Audio(200) is the 4 header
    // bytes and 196 fillers.
    return "\xFF\xFB\x90\x64"s + std::string(length - 4, 'U');
}

// Shared by several seed lists below, so a change here changes all of their files. One ID3v1 seed
// also takes its tail from the fourth byte on, so the first three bytes must stay the identifier.
const std::string kV1 = ID3v1Tag("Old Song", "Old Band", "Old Album", "1987", "Note", 17);

Seeds ID3Seeds() {
    Seeds seeds;
    // Pairs ids with texts by position, so the ids must come in the order title, artist, album,
    // year, genre, and five is the limit. A shorter list takes the first texts only: two ids give
    // "Song" and "Band".
    const auto full = [](std::uint8_t version, const std::vector<std::string>& ids) {
        ID3v2Builder tag;
        tag.Version(version);
        const char* texts[] = {"Song", "Band", "Album", "1999", "(17)Rock"};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            tag.Frame(ids[i], texts[i]);
        }
        return tag.Padding(64).Build();
    };
    seeds.emplace_back("v23-five-frames-and-v1",
                       full(3, {"TIT2", "TPE1", "TALB", "TYER", "TCON"}) + Audio(300) + kV1);
    seeds.emplace_back("v22-five-frames",
                       full(2, {"TT2", "TOA", "TAL", "TYE", "TCO"}) + Audio(300));
    seeds.emplace_back("v24-and-v1", full(4, {"TIT2", "TPE1"}) + Audio(300) + kV1);
    // One flag bit for each frame. In the second flag byte of an ID3v2.3 frame, 0x80 stands for
    // compression, 0x40 for encryption and 0x20 for a group byte. The texts themselves stay plain,
    // so the flags alone tell a reader that the data has another form.
    seeds.emplace_back("v23-compressed-and-encrypted-frames", ID3v2Builder()
                                                                      .Frame("TIT2", "Song", 0x80)
                                                                      .Frame("TPE1", "Band", 0x40)
                                                                      .Frame("TALB", "Album", 0x20)
                                                                      .Build() +
                                                                  Audio(200));
    // 0x100 is 256, stored as the bytes 00 00 01 00, so the lowest size byte is zero though the
    // size is not. Only 6 data bytes follow. The s suffix keeps the leading NUL, at which a plain
    // C string would end.
    seeds.emplace_back(
        "v23-size-byte-zero",
        ID3v2Builder().Frame("TIT2", "Song").RawFrame("TALB", 0x100, 0, "\0Album"s).Build() +
            Audio(200) + kV1);
    // The size is true here: one encoding byte and 299 letters make 300, or 00 00 01 2C. A reader
    // that took the last byte alone would see 44, and one that joined seven bits of each byte, as
    // ID3v2.4 does, would see 172.
    seeds.emplace_back(
        "v23-size-field-300",
        ID3v2Builder().RawFrame("TCON", 300, 0, "\0"s + std::string(299, 'g')).Build() +
            Audio(200));
    // The comment's text holds a complete frame image: identifier, size 5, two flag bytes, an
    // encoding byte and "Fake" (1 + 4 = 5). It stands before the real title, so a plain search for
    // the identifier would meet it first. "Fake" is a literal of its own because F and a are hex
    // digits and would be drawn into the preceding \x00 escape.
    seeds.emplace_back("v23-title-inside-comment",
                       ID3v2Builder()
                               .Frame("COMM", "engTIT2\x00\x00\x00\x05\x00\x00\x00"s + "Fake")
                               .Frame("TIT2", "Real")
                               .Build() +
                           Audio(200));
    // Each text breaks a usual form: a genre number without its closing bracket and with a
    // trailing blank, a title of 45 characters where an ID3v1 field holds 30, and a year of five
    // digits instead of four.
    seeds.emplace_back("v23-genre-texts", ID3v2Builder()
                                                  .Frame("TCON", "(17 Rock ")
                                                  .Frame("TIT2", std::string(45, 't'))
                                                  .Frame("TYER", "19999")
                                                  .Build() +
                                              Audio(200));
    // The raw bytes are 4 of identifier, 4 of size and 1 of flags: 9, one short of the 10-byte
    // ID3v2.3 frame header. The header is cut by the end of the tag body, though audio bytes
    // follow it in the file.
    seeds.emplace_back(
        "v23-frame-headers-cut-by-the-body-end",
        ID3v2Builder().Frame("TPE1", "Band").Raw("TIT2\x00\x00\x00\x05\x00"s).Build() + Audio(200));
    {
        // The body is built first because the file's length has to be known before the tag that
        // declares it is put together.
        const std::string body = ID3v2Builder().Frame("TIT2", "Song").Body();
        // The parts of the finished file: 10 bytes of tag header, the frames, 300 bytes of audio
        // and the ID3v1 tag. It must follow any change to the pieces joined below, or the declared
        // size is no longer one past the end.
        const std::size_t length = 10 + body.size() + 300 + kV1.size();
        seeds.emplace_back(
            "size-one-more-than-the-file",
            ID3v2Builder().Raw(body).DeclaredSize(static_cast<std::uint32_t>(length + 1)).Build() +
                Audio(300) + kV1);
        // The raw frame takes 15 bytes, a 10-byte header and 5 of data, so 10 + body + 15 is the
        // length of the whole file. A tag size leaves out the tag header, so the declared end lies
        // 10 bytes past the file's. The frame's own size of 11 fits the declared tag but runs 6
        // bytes past the file's end.
        seeds.emplace_back("size-equal-to-the-file",
                           ID3v2Builder()
                               .Raw(body)
                               .RawFrame("TCON", 11, 0, "\0Rock"s)
                               .DeclaredSize(static_cast<std::uint32_t>(10 + body.size() + 15))
                               .Build());
    }
    // ID3v2 sizes use seven bits of each byte, so the top bits set here are not legal. With them
    // masked off the size is 268435455, the largest that four such bytes can give.
    seeds.emplace_back(
        "largest-declared-size",
        ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0xFF, 0xFF, 0xFF, 0xFF).Build() +
            Audio(300) + kV1);
    {
        // The last position the 16-bit limit allows for an ID3v2.2 identifier.
        ID3v2Builder tag;
        // The title is added first because the padding below is worked out from the body's size
        // with that frame in it.
        tag.Version(2).Frame("TT2", "Song");
        // The padding brings the body to 32766 bytes, so the album's identifier begins at offset
        // 32766 from the body's start, which is position 32767 when counted from one. The body's
        // size is read before the padding is added.
        tag.Padding(32767 - 1 - tag.Body().size()).Frame("TAL", "Album");
        seeds.emplace_back("v22-album-at-the-position-limit", tag.Build() + Audio(200));
    }
    // The text forms that are decoded, and the ID3v2.4 layouts.
    const auto marked = [](const std::u16string& text) {
        // The mark FF FE announces little-endian text, so the flag passed for the byte order must
        // stay false to agree with it.
        return "\xFF\xFE"s + fakes::Utf16Bytes(text, false);
    };
    // Encoding 1 is UTF-16 with a byte order mark. The artist's first character lies above U+FFFF
    // and takes two 16-bit units, so a reader that handles one unit at a time sees two halves.
    seeds.emplace_back("v23-utf16-marked",
                       ID3v2Builder()
                               .EncodedFrame("TIT2", 1, marked(u"Caf\u00E9 \u03A9"))
                               .EncodedFrame("TPE1", 1, marked(u"\U0001F3B5 Band"))
                               .Padding(16)
                               .Build() +
                           Audio(300) + kV1);
    // After 29 letters, the two UTF-8 bytes of the accented letter are bytes 30 and 31, so a cut
    // at ID3v1's 30 bytes would split the character. The NUL inside the title separates two
    // values, as ID3v2.4 allows. Encoding 2 is big-endian UTF-16 without a mark, so the artist's
    // text does not go through `marked`.
    seeds.emplace_back(
        "v24-utf8-and-utf16be",
        ID3v2Builder()
                .Version(4)
                .EncodedFrame("TIT2", 3, std::string(29, 'a') + "\xC3\xA9 One\0Two"s)
                .EncodedFrame("TPE1", 2, fakes::Utf16Bytes(u"B\u00E4nd \U0001F3B5", true))
                .EncodedFrame("TCON", 1, marked(u"(17)Rock"))
                .EncodedFrame("TDRC", 3, "2001-05-03")
                .Padding(16)
                .Build() +
            Audio(300) + kV1);
    // The title's length field says 9: one encoding byte, a 2-byte mark and three 2-byte
    // characters. It is the length before unsynchronisation, which puts a zero after an FF that is
    // followed by 00 or by E0 and above, so the stored frame is longer. Flags 0x03 announce both
    // the scheme and the length field. The artist's flag 0x40 announces a group byte, here 7, in
    // front of the encoding byte.
    seeds.emplace_back("v24-extended-header-unsynchronised-with-data-length",
                       ID3v2Builder()
                               .Version(4)
                               .Flags(0x80)
                               .ExtendedHeader(0x20, "\x05\x01\x02\x03\x04\x05"s)
                               .PayloadFrame("TIT2",
                                             fakes::Unsynchronised(fakes::SyncSafeBytes(9) +
                                                                   "\x01" + marked(u"\u00FFSo")),
                                             0x03)
                               .PayloadFrame("TPE1", "\x07"s + "\0Band"s, 0x40)
                               .Footer()
                               .Build() +
                           Audio(300));
    // ID3v2.4 sizes should hold seven bits a byte, but these are plain numbers. 256 is 00 00 01
    // 00, which would read as 128 in the seven-bit form and end among the x letters. 200 is the
    // byte C8, whose top bit cannot occur in that form. The title is reached only by stepping over
    // both frames at their plain sizes.
    seeds.emplace_back("v24-plain-sizes",
                       ID3v2Builder()
                               .Version(4)
                               .RawFrame("TXXX", 256, 0, "\0"s + std::string(255, 'x'))
                               .RawFrame("PRIV", 200, 0, std::string(200, 'p'))
                               .Frame("TIT2", "Song")
                               .Build() +
                           Audio(300));
    // The comment is 28 characters, a zero and the byte 7, which fills all 30 bytes. In ID3v1.1 a
    // zero in the 29th byte makes the 30th the track number. The last argument pads short fields
    // with blanks instead of zeros.
    seeds.emplace_back("v1-space-padded-with-track-number",
                       Audio(500) + ID3v1Tag("Song", "Band", "Album", "1999",
                                             std::string(28, 'c') + '\0' + '\x07', 125, ' '));
    // Nothing comes before the tag, so it starts at offset 0 and there is no audio. Genre 255 is
    // the usual value for none.
    seeds.emplace_back("v1-exactly-128-bytes", ID3v1Tag("Song", "Band", "", "", "", 255));
    // Only the three identifier bytes differ from kV1, so the length and all field positions stay
    // the same.
    seeds.emplace_back("v1-lower-case-identifier", Audio(200) + "tag" + kV1.substr(3));
    return seeds;
}

// A file, then requests: even byte write (section, entry, value), odd byte read (section, entry,
// buffer-size byte).
class IniSeed {
public:
    // The file text must be the first thing in the input, so it is taken by the constructor and no
    // request can come before it.
    explicit IniSeed(const std::string& file) { m_input.Text(file); }
    // Requests are stored in the order of the calls, with no count in front of them. That order
    // matters to what a seed does: a read sees only the writes placed before it.
    IniSeed& Write(const std::string& section, const std::string& entry, const std::string& value) {
        m_input.Byte(0).Text(section).Text(entry).Text(value);
        return *this;
    }
    // `size` is the raw byte of the input, so it cannot exceed 255. The 300-character value in the
    // seeds below is therefore longer than any number this byte can hold.
    IniSeed& Read(const std::string& section, const std::string& entry, std::uint8_t size = 127) {
        m_input.Byte(1).Text(section).Text(entry).Byte(size);
        return *this;
    }
    // A reference into the builder, valid only while the builder lives. The seed lists call it
    // last on a temporary and copy the bytes into the pair within the same expression, before the
    // temporary is destroyed.
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    fuzz::InputWriter m_input;
};

// The requests name sections and entries in other letter cases than the file does, and some write
// a name that is already there. Both kinds must be kept for the seeds to reach the paths that
// replace as well as those that add.
Seeds IniSeeds() {
    // Mixes what a line parser has to tell apart: an entry before the first section, both line
    // endings, blanks around names and values, blanks kept by quotes, a repeated entry, a number
    // with letters after it, and a last line without an ending.
    const std::string sample =
        "top=outside any section\r\n"
        "[Game]\r\n"
        "  Path = C:\\Games\\GRVX3 \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Twice=first\r\n"
        "Twice=second\r\n"
        "\t[ Numbers ]\n"
        "\tn = -42abc\n"
        "[Last]\n"
        "unterminated=end";
    // The last seed writes names and values that INI syntax cannot tell from its own marks: an
    // entry that begins with a bracket, a section holding a closing bracket, an entry holding an
    // equals sign, and values with outer blanks or quotes.
    return {
        {"crlf-file-replace-and-add", IniSeed(sample)
                                          .Write("game", "PATH", "D:\\GRVX3")
                                          .Write("Game", "New", "value")
                                          .Write("last", "Unterminated", "changed")
                                          .Read("GAME", "twice")
                                          .Read("numbers", "n", 3)
                                          .Bytes()},
        {"empty-file-new-sections", IniSeed("")
                                        .Write("Settings", "Folder", "C:\\Games")
                                        .Write("Other", "x", "")
                                        .Write("settings", "Second", "2")
                                        .Read("Settings", "missing")
                                        .Bytes()},
        {"byte-order-mark", IniSeed("\xEF\xBB\xBF[Game]\r\nPath=C:\\x\r\n")
                                .Write("Game", "Path", "C:\\y")
                                .Read("game", "path")
                                .Bytes()},
        {"value-longer-than-the-read-limit", IniSeed("[A]\n")
                                                 .Write("A", "Long", std::string(300, 'v'))
                                                 .Read("A", "Long", 0)
                                                 .Read("A", "Long", 200)
                                                 .Bytes()},
        {"lines-the-layer-cannot-keep", IniSeed("[s]\nkey=1\n")
                                            .Write("s", "[inner", "x")
                                            .Write("s]t", "a=b", " spaced ")
                                            .Write("s", "after", "\"quoted\"")
                                            .Write("s", "key", "2")
                                            .Bytes()},
    };
}

// Requests: even byte write, odd byte read; the location (a root name's index and its letter-case
// bits, or index 6 and any text), the key path, the value name, the type letter's index and a
// value (kind 0 null, 1 text, 2 Boolean, 3 integer).
class RegistrySeed {
public:
    // Leaves the request unfinished: one value call (Null, Text, Boolean, Integer, Near or
    // NearAsText) must follow, or the next request's bytes take the value's place.
    RegistrySeed& Write(const std::string& location, const std::string& path,
                        const std::string& name, const std::string& type) {
        return Request(0, location, path, name, type);
    }
    // The value call after a read gives the default to fall back on, so it is needed here as much
    // as after a write.
    RegistrySeed& Read(const std::string& location, const std::string& path,
                       const std::string& name, const std::string& type) {
        return Request(1, location, path, name, type);
    }
    RegistrySeed& Null() {
        m_input.Byte(0);
        return *this;
    }
    RegistrySeed& Text(const std::string& text) {
        m_input.Byte(1).Text(text);
        return *this;
    }
    RegistrySeed& Boolean(bool flag) {
        m_input.Byte(2).Byte(flag ? 1 : 0);
        return *this;
    }
    // Shares kind 3 with Near. The byte after the kind is an edge number from 0 to 6 there, and 7
    // here says that a full 32-bit number follows. Negative numbers pass through the unsigned cast
    // unchanged in their bits: -1 is stored as FFFFFFFF.
    RegistrySeed& Integer(std::int32_t number) {
        m_input.Byte(3).Byte(7).Long(static_cast<std::uint32_t>(number));
        return *this;
    }
    // A number `offset` away from edge `edge` (0, -32768, 32767, the 32-bit and the 64-bit
    // limits), as an integer or as decimal text dressed by `dress` (1 "+", 2 a leading 0, 4 a
    // trailing blank).
    RegistrySeed& Near(std::uint8_t edge, std::int8_t offset) {
        // The offset is one signed byte, from -128 to 127, stored as its bit pattern: -1 becomes
        // FF. Near(2, 1) means 32767 + 1, or 32768, the first number too large for 16 bits.
        m_input.Byte(3).Byte(edge).Byte(static_cast<std::uint8_t>(offset));
        return *this;
    }
    // Kind 4, which has the dress byte before the edge. The dress bits add up: NearAsText(1, 0, 3)
    // asks for -32768 with both a "+" and a leading zero.
    RegistrySeed& NearAsText(std::uint8_t edge, std::int8_t offset, std::uint8_t dress = 0) {
        m_input.Byte(4).Byte(dress).Byte(edge).Byte(static_cast<std::uint8_t>(offset));
        return *this;
    }
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    // Writes the part that both kinds of request share, in the fixed order operation, location,
    // path, name, type. Known locations and types become short codes, and others are spelled out
    // behind an escape code.
    RegistrySeed& Request(std::uint8_t op, const std::string& location, const std::string& path,
                          const std::string& name, const std::string& type) {
        m_input.Byte(op);
        // The position in this list is what goes into the input, so the order is part of the
        // format. Moving a name would make existing seeds mean another root.
        const std::vector<std::string> roots = {"HKCU", "HKLM", "HKU", "HKDD", "HKCC", "HKCR"};
        bool isRoot = false;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            // Copy and case bits start afresh for each root, as the loop changes both.
            std::string upper = location;
            std::uint8_t caseBits = 0;
            for (std::size_t c = 0; c < upper.size(); ++c) {
                if (upper[c] >= 'a' && upper[c] <= 'z') {
                    upper[c] = static_cast<char>(upper[c] - 'a' + 'A');
                    // Bit c records that letter c was lower case, so the spelling can be restored
                    // from the upper-case name. "hkcu" gives index 0 and case bits 1 + 2 + 4 + 8 =
                    // 15, while "HKCU" gives index 0 and 0.
                    caseBits = static_cast<std::uint8_t>(caseBits | 1 << c);
                }
            }
            if (upper == roots[i]) {
                m_input.Byte(static_cast<std::uint8_t>(i)).Byte(caseBits);
                isRoot = true;
                break;
            }
        }
        // 6 is one past the last root's index and says that free text follows.
        // "HKEY_LOCAL_MACHINE" takes this way too, because only the short names are in the list. A
        // new root in the list would take this number for itself.
        if (!isRoot) {
            m_input.Byte(6).Text(location);
        }
        m_input.Text(path).Text(name);
        // The empty text is an entry of its own, with index 7, so a missing type letter does not
        // go through the free-text escape.
        const std::vector<std::string> letters = {"S", "B", "D", "s", "b", "d", "X", ""};
        // Stands for "not in the list" and is also the byte written in that case, so it must stay
        // outside the list's indices.
        std::uint8_t letter = 240;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (letters[i] == type) {
                letter = static_cast<std::uint8_t>(i);
            }
        }
        m_input.Byte(letter);
        // The spelled-out type must follow its code at once, before the value. "SS" is stored as
        // 240 and then its text.
        if (letter == 240) {
            m_input.Text(type);
        }
        return *this;
    }

    fuzz::InputWriter m_input;
};

Seeds RegistrySeeds() {
    // One key for the text seed, which writes with this spelling and reads with another to show
    // whether letter case matters.
    const std::string key = "Software\\Gravix3\\Soundtrack Editor";
    // The text with a NUL is given with its length of 8, since otherwise it would end after
    // "with". In the second seed some values are read back as a type other than the one written,
    // and others lie at or just past the 16-bit limits. The third has paths with a leading, a
    // doubled and a trailing backslash.
    return {
        {"text-written-and-read-in-other-case",
         RegistrySeed()
             .Write("HKCU", key, "Game Folder", "S")
             .Text("C:\\Games\\GRVX3")
             .Read("hkcu", "software\\GRAVIX3\\soundtrack editor", "game folder", "s")
             .Null()
             .Write("HKCU", key, "", "S")
             .Text(std::string("with\0nul", 8))
             .Bytes()},
        {"booleans-and-numbers", RegistrySeed()
                                     .Write("HKLM", "A\\B", "flag", "B")
                                     .Boolean(true)
                                     .Write("HKLM", "A\\B", "n", "D")
                                     .Integer(-1)
                                     .Write("HKLM", "A\\B", "wide", "D")
                                     .Integer(40000)
                                     .Write("HKLM", "A\\B", "text", "d")
                                     .Text("-32768")
                                     .Write("HKLM", "A\\B", "word", "b")
                                     .Text("fALSE")
                                     .Read("HKLM", "A\\B", "flag", "D")
                                     .Integer(7)
                                     .Read("HKLM", "A\\B", "n", "B")
                                     .Boolean(false)
                                     .Write("HKLM", "A\\B", "edge", "D")
                                     .Near(2, 1)
                                     .Write("HKLM", "A\\B", "edge text", "D")
                                     .NearAsText(1, 0, 3)
                                     .Write("HKLM", "A\\B", "huge", "B")
                                     .NearAsText(6, 0)
                                     .Bytes()},
        {"bad-paths-and-locations", RegistrySeed()
                                        .Write("HKCU", "\\Software", "v", "S")
                                        .Text("x")
                                        .Write("HKCU", "Software\\\\A", "v", "S")
                                        .Text("x")
                                        .Read("HKCU", "Software\\", "v", "S")
                                        .Text("default")
                                        .Write("HKEY_LOCAL_MACHINE", "Software", "v", "S")
                                        .Text("x")
                                        .Read("HKCX", "Software", "v", "S")
                                        .Null()
                                        .Bytes()},
        {"root-keys-and-other-letters", RegistrySeed()
                                            .Write("HKCR", "", "", "S")
                                            .Text("at the root")
                                            .Write("HKU", "Only\\Key", "v", "X")
                                            .Integer(1)
                                            .Read("HKU", "Only", "v", "X")
                                            .Text("kept")
                                            .Read("HKDD", "", "", "S")
                                            .Null()
                                            .Write("HKCC", "k", "v", "SS")
                                            .Text("no such type")
                                            .Bytes()},
    };
}

// Frames of the tests' forms of MPEG audio, and streams of them: after tags and padding, cut, with
// another form or another layer among them.
Seeds Mp3ProbeSeeds() {
    using fakes::Mp3Audio;
    // Built without padding, so the 700 zeros in the first seed lie outside the size that the tag
    // declares, and a reader has to pass over them to find the frames.
    const std::string tag = ID3v2Builder().Frame("TIT2", "Song").Build();
    // A frame of 128 kbps at 44.1 kHz is 144 * 128000 / 44100 bytes, 417 after rounding down, so
    // this is five whole frames. The cut seed below has 417 + 60 bytes: one whole frame and the
    // start of a second.
    const std::string stereo = Mp3Audio('a', 417 * 5, fakes::kStereo128Frames);
    // An ID3v2.4 tag whose flags say a footer follows its body.
    std::string footed = ID3v2Builder().Version(4).Frame("TIT2", "Song").Build();
    // Byte 5 of the tag header holds the flags, and 0x10 is the footer bit. It must be set before
    // the next line, which copies the header's flags into the footer.
    footed[5] = 0x10;
    // A footer is the header again with its identifier reversed: 7 bytes from offset 3 cover the
    // version (2), the flags (1) and the size (4). The size stays as it was, because it counts
    // neither header nor footer.
    footed += "3DI" + footed.substr(3, 7);
    Seeds seeds = {
        {"tag-padding-and-frames", tag + std::string(700, '\0') + stereo},
        {"tag-with-footer-and-frames", footed + stereo},
        {"two-frames-and-v1", Mp3Audio('b', 417 * 2, fakes::kStereo128Frames) + kV1},
        {"small-frames", Mp3Audio('c', 36 * 9)},
        {"chain-cut-in-its-second-frame", Mp3Audio('d', 417 + 60, fakes::kStereo128Frames)},
        {"rate-changes",
         Mp3Audio('e', 417, fakes::kStereo128Frames) + Mp3Audio('e', 96 * 4, fakes::kMono32Frames)},
        {"layer2-frames", Mp3Audio('f', 417 * 5, fakes::kLayer2Frames)},
    };
    // The forms real files take: junk, stacked tags, free format, RIFF, trailing tags, cut frames.
    int form = 0;
    // The files are numbered from 1 in the order the forms are returned, so putting a form in the
    // middle renames the seeds after it.
    for (const fakes::Mp3Form& real : fakes::RealMp3Forms(tag)) {
        seeds.emplace_back("real-form-" + std::to_string(++form), real.bytes);
    }
    return seeds;
}

// Streams to shift, each after its steps byte: frames with a CRC (kept right), with their gains
// near the top, among stray bytes that hold a sync word, and before an ID3v1 tag.
Seeds GainShiftSeeds() {
    using fakes::Mp3Audio;
    // The count of steps is one signed byte in front of the stream: -5 is stored as FB.
    const auto input = [](std::int8_t steps, const std::string& stream) {
        return std::string(1, static_cast<char>(steps)) + stream;
    };
    // MPEG-1 Layer III, 44.1 kHz, stereo, 128 kbps, with a CRC after the header.
    std::string protectedFrames =
        Mp3Audio('g', 417 * 4, fakes::FrameForm{std::string("\xFF\xFA\x90\x00", 4), 417});
    // The steps of 417 must match the frame size given above, so that each turn lands on a header.
    for (std::size_t at = 0; at < protectedFrames.size(); at += 417) {
        auto* frame = reinterpret_cast<unsigned char*>(protectedFrames.data() + at);
        // The result of parsing is used without a test, which rests on the header bytes given
        // above being a valid header. If they change, they must still parse.
        const std::uint16_t crc = audio::FrameCrc(frame, *audio::ParseFrameHeader(frame));
        // The checksum lies right behind the 4-byte header, high byte first. Without these two
        // lines the frames would carry filler there, and their checksums would not match.
        frame[4] = static_cast<unsigned char>(crc >> 8);
        frame[5] = static_cast<unsigned char>(crc & 0xFF);
    }
    // The fill character decides the bits of the frames: FF sets them all, which puts the gains
    // near the top. In the stray seed the three bytes look like the start of a header, but more
    // junk follows instead of a frame.
    return {
        {"protected-frames-up-three", input(3, protectedFrames)},
        {"small-frames-down-five", input(-5, Mp3Audio('h', 36 * 12))},
        {"gains-near-the-top-up-four", input(4, Mp3Audio('\xFF', 96 * 6, fakes::kMono32Frames))},
        {"stray-sync-then-frames-and-v1",
         input(2, "junk\xFF\xFB\x90junk" + Mp3Audio('i', 417 * 3, fakes::kStereo128Frames) + kV1)},
        {"tagged-frames-down-one",
         input(-1, ID3v2Builder().Frame("TIT2", "Song").Build() + Mp3Audio('j', 36 * 6))},
    };
}

// A registry of keys and values: whether to grow the file, the number of keys, then each key's
// names and number of values, then its values, each by its name (none for the default value),
// its form and its data; then the writer's choices (none: as Wine writes).
class WineRegistrySeed {
public:
    // The growth byte is inverted: 0 means grow. `keys` is stored as given and not compared with
    // the calls, so it must equal the number of Key calls that follow.
    WineRegistrySeed(bool grown, std::uint8_t keys) { m_input.Byte(grown ? 0 : 1).Byte(keys); }
    WineRegistrySeed& Key(const std::vector<std::u32string>& names, std::uint8_t values) {
        // Stored as one less than the number of names: three names give 2. A key therefore needs
        // at least one name, as an empty list would wrap to 255.
        m_input.Byte(static_cast<std::uint8_t>(names.size() - 1));
        for (const std::u32string& name : names) {
            m_input.Text(CodePointBytes(name));
        }
        // The count comes before the values, so the builder cannot work it out. Exactly this many
        // value calls must follow before the next Key, or values are read as keys.
        m_input.Byte(values);
        return *this;
    }
    // Form 0: quoted, 2: "str:".
    WineRegistrySeed& Text(const std::u32string& name, const std::u32string& text, int form = 0) {
        // The form byte comes after the name and decides what is read next. The other value
        // methods write their own numbers in this place: 1, 3, 5, 6 and 7.
        Name(name).Byte(static_cast<std::uint8_t>(form)).Text(CodePointBytes(text));
        return *this;
    }
    WineRegistrySeed& Expandable(const std::u32string& name, const std::u32string& text) {
        Name(name).Byte(1).Byte(0).Text(CodePointBytes(text));
        return *this;
    }
    WineRegistrySeed& Dword(const std::u32string& name, std::uint32_t number) {
        Name(name).Byte(3).Long(number);
        return *this;
    }
    // The type is a full 32-bit number, unlike in HexText, so it can also be one that the registry
    // does not define.
    WineRegistrySeed& Binary(const std::u32string& name, std::uint32_t type,
                             const std::string& bytes) {
        Name(name).Byte(5).Long(type).Text(bytes);
        return *this;
    }
    WineRegistrySeed& HexText(const std::u32string& name, std::uint8_t type,
                              const std::u32string& text) {
        // Only two types can be expressed: 1 is stored as 0, and any other number as 1, which
        // stands for type 2 in the seed below.
        Name(name).Byte(6).Byte(type == 1 ? 0 : 1).Text(CodePointBytes(text));
        return *this;
    }
    WineRegistrySeed& HexList(const std::u32string& name,
                              const std::vector<std::u32string>& items) {
        // The number of items goes into one byte, so a list can have 255 at most.
        Name(name).Byte(7).Byte(static_cast<std::uint8_t>(items.size()));
        for (const std::u32string& item : items) {
            m_input.Text(CodePointBytes(item));
        }
        return *this;
    }
    // Must be the last call, since the choices are what remains of the input after all keys and
    // values.
    WineRegistrySeed& Choices(const std::string& bytes) {
        m_input.Raw(bytes);
        return *this;
    }
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    // An empty name is the single byte 0 with no text after it, which marks the default value. The
    // writer is returned rather than the builder, so that callers can go on with the form byte.
    fuzz::InputWriter& Name(const std::u32string& name) {
        return name.empty() ? m_input.Byte(0) : m_input.Byte(1).Text(CodePointBytes(name));
    }

    fuzz::InputWriter m_input;
};

// The first seed has the same entry below Software and below Wow6432Node, the 32-bit view, with
// different paths, so a reader's choice between them shows. The second has characters that need
// escapes or lie beyond Latin-1 and beyond U+FFFF, and a key name with brackets, which also
// enclose key lines in the file.
Seeds WineRegistrySeeds() {
    const std::u32string game = U"GRVX3PC";
    return {
        {"game-entry-in-both-views",
         WineRegistrySeed(false, 3)
             .Key({U"Software", U"Norvane", game}, 2)
             .Text(U"InstallPath", U"C:\\Games\\GRVX3")
             .Dword(U"Version", 0x10a)
             .Key({U"Software", U"Wow6432Node", U"Norvane", game}, 3)
             .Text(U"", U"the default")
             .Expandable(U"InstallPath", U"%ProgramFiles%\\Gravix 3\\")
             .HexList(U"Multi", {U"a", U"b"})
             .Key({U"Software", U"Classes", U"Applications", U"play.exe", U"shell", U"open",
                   U"command"},
                  1)
             .Text(U"", U"\"C:\\Program Files\\Player\\play.exe\" \"%1\"")
             .Bytes()},
        {"grown-file-with-escapes-and-hex",
         WineRegistrySeed(true, 2)
             .Key({U"Software", U"Wow6432Node", U"Norvane", game}, 3)
             .Text(U"InstallPath", U"D:\\M\u00fcsik\\\u263a \"x\"\n\U0001F3B5", 2)
             .HexText(U"Hex2", 2, U"C:\\Game")
             .Binary(U"Bytes", 3, "\x01\xff\x20\0")
             .Key({U"Software", U"Classes", U"x[1]\u00e9"}, 1)
             .Text(U"", U"\a\t\x7f\U0001F3B5")
             .Choices("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c")
             .Bytes()},
    };
}

// A libraryfolders.vdf's entries (their number first), then a config_info's version and lines,
// then the writer's choices (none: quoted texts, tabs between).
class SteamSeed {
public:
    // Must equal the number of Library, OlderLibrary and Other calls. ConfigInfo is not an entry
    // and comes after them all.
    explicit SteamSeed(std::uint8_t entries) { m_input.Byte(entries); }
    SteamSeed& Library(const std::string& path, const std::string& label,
                       const std::vector<std::pair<std::uint8_t, std::string>>& apps) {
        // Entry stops before the list of apps, so each caller has to finish with the number of
        // apps, which is 0 for the two kinds that have none.
        Entry(0, "", path, label);
        m_input.Byte(static_cast<std::uint8_t>(apps.size()));
        for (const auto& [id, size] : apps) {
            m_input.Byte(1).Byte(id).Text(size);
        }
        return *this;
    }
    SteamSeed& OlderLibrary(const std::string& path) {
        Entry(1, "", path, "");
        m_input.Byte(0);
        return *this;
    }
    SteamSeed& Other(const std::string& key, const std::string& text) {
        Entry(2, key, text, "");
        m_input.Byte(0);
        return *this;
    }
    // Each line a folder below "/", whether its layout is "files" (else "dist"), what follows.
    SteamSeed& ConfigInfo(const std::string& version,
                          const std::vector<std::tuple<std::string, bool, std::string>>& lines) {
        m_input.Text(version).Byte(static_cast<std::uint8_t>(lines.size()));
        for (const auto& [folder, files, rest] : lines) {
            // The order in the input is folder, rest, layout, which differs from the order in the
            // tuple. The layout byte is inverted: 0 means "files".
            m_input.Text(folder).Text(rest).Byte(files ? 0 : 1);
        }
        return *this;
    }
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    void Entry(std::uint8_t kind, const std::string& key, const std::string& text,
               const std::string& label) {
        m_input.Byte(kind);
        // Kinds 0 and 1 have no key in the input, so the empty key their callers pass is not
        // written.
        if (kind >= 2) {
            m_input.Text(key);
        }
        // The leading slash is turned into a flag and taken off the text: "/media/disk" becomes 1
        // and "media/disk". A path without one is stored whole behind a 0.
        const bool absolute = text.starts_with("/");
        m_input.Byte(absolute ? 1 : 0).Text(absolute ? text.substr(1) : text).Text(label);
    }

    fuzz::InputWriter m_input;
};

// Four entries are declared and four follow, with one that is no library between them. One path
// holds quotes and a backslash, which have to be escaped in the written file.
Seeds SteamSeeds() {
    return {
        {"two-libraries-and-a-proton-build",
         SteamSeed(4)
             .Library("/home/player/.local/share/Steam", "", {{220, "4002838211"}})
             .Other("StatsReport", "/not/a/library")
             .Library("/mnt/games/Steam \"Library\" \\ 2", "games", {{1, "7"}, {2, "8"}})
             .OlderLibrary("/media/disk/SteamLibrary")
             .ConfigInfo("8.0-5", {{"home/p/.steam/steam/common/Proton 8.0", true, "share/fonts/"},
                                   {"mnt/files/Proton 4.11", false, "lib/wine/"}})
             .Bytes()},
    };
}

// A YAML document: its indent step, then each mapping's number of entries and each entry's key
// (as text) and value: a scalar, a mapping, an empty mapping or a list; then the writer's choices
// (none: plain where it can, no folds, comments or empty lines).
class YamlSeed {
public:
    // Stored as one less than the step, so 2 becomes 1. The step must be at least 1, as 0 would
    // wrap to 255.
    explicit YamlSeed(std::uint8_t step) { m_input.Byte(static_cast<std::uint8_t>(step - 1)); }
    // Gives the number of entries of the top-level mapping and must come right after the
    // constructor. A section counts as one entry, whatever it holds.
    YamlSeed& Mapping(std::uint8_t entries) {
        m_input.Byte(entries);
        return *this;
    }
    YamlSeed& Scalar(const std::u32string& key, const std::u32string& value) {
        Key(key).Byte(0).Text(CodePointBytes(value));
        return *this;
    }
    // A mapping's key; its entries follow.
    YamlSeed& Section(const std::u32string& key, std::uint8_t entries) {
        // The entries that follow belong to this section until its count is used up, and then the
        // mapping around it goes on. There is no closing call, so a wrong count shifts every later
        // entry to another level.
        Key(key).Byte(4).Byte(entries);
        return *this;
    }
    YamlSeed& Empty(const std::u32string& key) {
        Key(key).Byte(6);
        return *this;
    }
    YamlSeed& List(const std::u32string& key, const std::vector<std::u32string>& items) {
        Key(key).Byte(7).Byte(static_cast<std::uint8_t>(items.size()));
        for (const std::u32string& item : items) {
            // Each item has a byte of its own before its text, here 0, while a scalar entry has
            // its kind byte only once, after the key.
            m_input.Byte(0).Text(CodePointBytes(item));
        }
        return *this;
    }
    YamlSeed& Choices(const std::string& bytes) {
        m_input.Raw(bytes);
        return *this;
    }
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    // A key given as text, not as one of the target's words.
    fuzz::InputWriter& Key(const std::u32string& key) {
        // The byte comes before the text and tells the target to read a key from the input instead
        // of choosing a word.
        return m_input.Byte(0xC0).Text(CodePointBytes(key));
    }

    fuzz::InputWriter m_input;
};

// The five top-level entries are game, name, system, wine and runner. The three after game belong
// to it, so the prefix sits between other values and is not the section's first entry.
Seeds LutrisSeeds() {
    return {
        {"game-prefix-and-wine-build",
         YamlSeed(2)
             .Mapping(5)
             .Section(U"game", 3)
             .Scalar(U"exe", U"/home/player/Games/gravix-3/drive_c/Games/GRVX3/vantor3.exe")
             .List(U"args", {U"-windowed", U"-nosound"})
             .Scalar(U"prefix", U"/home/J\u00f6rg/Games/Gravix 3 \u2013 the long edition")
             .Scalar(U"name", U"Gravix 3")
             .Empty(U"system")
             .Section(U"wine", 1)
             .Scalar(U"version", U"lutris-7.2-2-x86_64")
             .Scalar(U"runner", U"wine")
             .Choices("\x01\x02\x05\x09\x11\x21\x41\x81")
             .Bytes()},
    };
}

// The same key stands first inside the nested section and later at the top level. A reader that
// ignored the depth would return "not-this-one".
Seeds BottlesSeeds() {
    return {
        {"runner-beside-nested-words", YamlSeed(4)
                                           .Mapping(4)
                                           .Scalar(U"Arch", U"win64")
                                           .Section(U"Parameters", 2)
                                           .Scalar(U"Runner", U"not-this-one")
                                           .Scalar(U"dxvk", U"true")
                                           .Scalar(U"Name", U"Gravix B\u00f6ttle")
                                           .Scalar(U"Runner", U"soda-7.0-9")
                                           .Choices("\x02\x01\x03")
                                           .Bytes()},
    };
}

// A JSON file's members: each mapping's number of members, then each member's name (as text) and
// value: a string, an object, a list or a literal; then the writer's choices (none: compact, each
// character as it is).
class JsonSeed {
public:
    // Only for the outermost object, and called first. Inner objects give their count through
    // Object.
    JsonSeed& Members(std::uint8_t count) {
        m_input.Byte(count);
        return *this;
    }
    JsonSeed& String(const std::u32string& name, const std::u32string& text) {
        Name(name).Byte(0).Text(CodePointBytes(text));
        return *this;
    }
    // An object's name; its members follow.
    JsonSeed& Object(const std::u32string& name, std::uint8_t members) {
        // As with the sections above, nothing closes an object: its count alone says where its
        // members end and the outer ones go on.
        Name(name).Byte(4).Byte(members);
        return *this;
    }
    JsonSeed& Literal(const std::u32string& name, std::uint8_t index) {
        Name(name).Byte(6).Byte(index);
        return *this;
    }
    JsonSeed& Choices(const std::string& bytes) {
        m_input.Raw(bytes);
        return *this;
    }
    const std::string& Bytes() const { return m_input.Bytes(); }

private:
    // A name given as text, not as one of the target's words.
    fuzz::InputWriter& Name(const std::u32string& name) {
        // Uses the same code for free text as the YAML keys, and the kind byte that the caller
        // adds has to follow it.
        return m_input.Byte(0xC0).Text(CodePointBytes(name));
    }

    fuzz::InputWriter m_input;
};

// The counts nest as 3, 4, 3 and 1: the outer object has the game, a version and a literal, and
// the game has four members, two of them objects. The prefix's name occurs again inside the notes,
// where it is not the game's own.
Seeds HeroicSeeds() {
    return {
        {"game-with-prefix-and-proton",
         JsonSeed()
             .Members(3)
             .Object(U"Gravix3", 4)
             .Literal(U"autoInstallDxvk", 0)
             .String(U"winePrefix", U"/home/J\u00f6rg/Games/Heroic/Prefixes/Gravix \"3\"")
             .Object(U"wineVersion", 3)
             .String(U"bin", U"/home/player/.steam/steam/steamapps/common/Proton 8.0/proton")
             .String(U"name", U"Proton - Proton 8.0")
             .String(U"type", U"proton")
             .Object(U"notes", 1)
             .String(U"winePrefix", U"\U0001F3AE nested")
             .String(U"version", U"v0")
             .Literal(U"explicit", 0)
             .Choices("\x01\x03\x07\x0f")
             .Bytes()},
    };
}

bool WriteSeeds(const std::filesystem::path& folder, const Seeds& seeds) {
    // Makes missing parent folders too, and an existing folder is no error, so the tool can run
    // again over the same corpus.
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        // The prefix keeps these files apart from seeds of other origin in the same folder. Binary
        // mode keeps line endings and NULs as built, and truncation replaces the file of an
        // earlier run. A seed that was renamed leaves its old file behind.
        std::ofstream out(folder / ("builder-" + name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

// Command lines the tool starts: a stored outside-player line, the game, the readme, and the
// Windows quoting rules' corners; then programs with arguments to quote; then a tool path.
Seeds CommandLineSeeds() {
    // The arguments are counted here from the list, so the count always agrees with the texts that
    // follow, unlike in the builders above where the caller gives it.
    const auto seed = [](const std::string& line, const std::string& program,
                         const std::vector<std::string>& arguments, const std::string& path) {
        fuzz::InputWriter input;
        input.Text(line).Text(program).Byte(static_cast<std::uint8_t>(arguments.size()));
        for (const std::string& argument : arguments) {
            input.Text(argument);
        }
        // The lambda's deduced return type is a plain string, so the bytes are copied out before
        // the local writer is destroyed. A declared reference type would leave the caller with a
        // dangling one.
        return input.Text(path).Bytes();
    };
    // By the Windows rules, two backslashes before a quote give one backslash and a working quote,
    // and one backslash before a quote gives a literal quote. So a\\"b c" is the single argument
    // a\b c, and d\"e is d"e. The pair of quotes alone is an empty argument, which must not be
    // lost.
    return {
        {"player-line", seed("\"C:\\Program Files\\Player\\play.exe\" \"%1\"",
                             "C:\\Program Files\\Player\\play.exe", {"%1"},
                             "/games/My Game\\data\\music\\orbit.mus")},
        {"game-and-readme", seed("\"/home/p/Gravix 3\\vantor3.exe\"", "notepad.exe",
                                 {"/opt/tool\\readme.txt"}, "/home/p/Gravix 3\\vantor3.exe")},
        {"backslashes-before-quotes", seed("p a\\\\\"b c\" d\\\"e \"\" \"x\"\"y\" tail\\", "p",
                                           {"a\\b", "ends\\", "q\"uote", "", " "}, "")},
        {"hostile-path",
         seed("p \t\n\xE9", "p q", {"$(touch x)", "`id`", "a;b&&c", "%1"}, "a\" \"b; rm -rf x \\")},
    };
}

int main(int argc, char** argv) {
    // A wrong call ends with 2 and a failed write with 1, so a script can tell the two apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    // Each folder's name must be that of the target that reads it, because the byte layouts differ
    // between targets. The chain stops at the first failure, so later lists are neither built nor
    // written.
    const bool written = WriteSeeds(corpus / "id3_fuzz", ID3Seeds()) &&
                         WriteSeeds(corpus / "ini_fuzz", IniSeeds()) &&
                         WriteSeeds(corpus / "registry_fuzz", RegistrySeeds()) &&
                         WriteSeeds(corpus / "cmdline_fuzz", CommandLineSeeds()) &&
                         WriteSeeds(corpus / "mp3probe_fuzz", Mp3ProbeSeeds()) &&
                         WriteSeeds(corpus / "gainshift_fuzz", GainShiftSeeds()) &&
                         WriteSeeds(corpus / "wine_registry_fuzz", WineRegistrySeeds()) &&
                         WriteSeeds(corpus / "steam_vdf_fuzz", SteamSeeds()) &&
                         WriteSeeds(corpus / "lutris_yaml_fuzz", LutrisSeeds()) &&
                         WriteSeeds(corpus / "bottles_yaml_fuzz", BottlesSeeds()) &&
                         WriteSeeds(corpus / "heroic_json_fuzz", HeroicSeeds());
    return written ? 0 : 1;
}
