#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/ID3Builder.h"
#include "id3/ID3v1v2.h"
#include "id3/MemorySource.h"
#include "id3/TagInfo.h"

namespace id3 {

// Shows every byte of a record, so that a failing comparison tells NUL from space padding.
void PrintTo(const TagInfo& tag, std::ostream* os) {
    const auto show = [os](const char* name, const std::string& text) {
        *os << name << "=\"";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && c != '\\') {
                *os << c;
            } else {
                *os << "\\x" << std::hex << std::setw(2) << std::setfill('0')
                    << static_cast<int>(byte) << std::dec;
            }
        }
        *os << "\" ";
    };
    show("Marker", tag.Marker);
    show("Title", tag.Title);
    show("Artist", tag.Artist);
    show("Album", tag.Album);
    show("Year", tag.Year);
    show("Comment", tag.Comment);
    show("Genre", tag.Genre);
    *os << "Found=" << (tag.Found ? "true" : "false");
}

}  // namespace id3

namespace {

using namespace std::string_literals;
using fakes::ID3v1Tag;
using fakes::ID3v2Builder;
using id3::ID3v1v2;
using id3::MemorySource;
using id3::TagInfo;

constexpr std::size_t kHeader = 10;
constexpr std::size_t kTrailer = 128;

// An expected record, built field by field from the initial state.
class Record {
public:
    Record& Marker(std::string text) { return Set(&TagInfo::Marker, std::move(text)); }
    Record& Title(std::string text) { return Set(&TagInfo::Title, std::move(text)); }
    Record& Artist(std::string text) { return Set(&TagInfo::Artist, std::move(text)); }
    Record& Album(std::string text) { return Set(&TagInfo::Album, std::move(text)); }
    Record& Year(std::string text) { return Set(&TagInfo::Year, std::move(text)); }
    Record& Comment(std::string text) { return Set(&TagInfo::Comment, std::move(text)); }
    Record& Genre(std::string text) { return Set(&TagInfo::Genre, std::move(text)); }
    Record& Found() {
        m_tag.Found = true;
        return *this;
    }
    operator TagInfo() const { return m_tag; }

private:
    Record& Set(std::string TagInfo::*field, std::string text) {
        m_tag.*field = std::move(text);
        return *this;
    }

    TagInfo m_tag;
};

// `text` padded with spaces, as the ID3v2 reader stores its fields.
std::string Spaced(const std::string& text, std::size_t width = TagInfo::kTextWidth) {
    return text + std::string(width - text.size(), ' ');
}

// `text` padded with NULs, as the ID3v1 tags of these tests store their fields.
std::string Nulled(const std::string& text, std::size_t width = TagInfo::kTextWidth) {
    return text + std::string(width - text.size(), '\0');
}

// MPEG audio bytes: a frame header, then filler that holds no tag identifier.
std::string Audio(std::size_t length) {
    return "\xFF\xFB\x90\x64"s + std::string(length - 4, 'U');
}

// Every file below that has no ID3v1 tag ends with at least 128 bytes of Audio, so the reader finds
// the filler where the "TAG" identifier would be and keeps it in the marker.
const TagInfo kNoV1 = Record().Marker("UUU");

// The ID3v1 tag that the files with both records end with, and what the reader makes of it.
const std::string kV1Bytes = ID3v1Tag("Old Song", "Old Band", "Old Album", "1987", "Note", 17);
const TagInfo kV1 = Record()
                        .Marker("TAG")
                        .Title(Nulled("Old Song"))
                        .Artist(Nulled("Old Band"))
                        .Album(Nulled("Old Album"))
                        .Year("1987")
                        .Comment(Nulled("Note"))
                        .Genre("Rock")
                        .Found();

// A tag that fills only one ID3v2.3 text frame, followed by audio.
std::string V3File(const std::string& id, const std::string& text, std::uint8_t flags2 = 0) {
    return ID3v2Builder().Frame(id, text, flags2).Padding(20).Build() + Audio(200);
}

TagInfo V2Title(const std::string& title) {
    return Record().Title(Spaced(title)).Found();
}
TagInfo V2Genre(const std::string& genre) {
    return Record().Genre(genre).Found();
}

// An ID3v2.3 tag that ends with an ID3v1 tag, `fileLength` bytes long, whose header carries
// the size bytes b7..b10 verbatim.
std::string FileOfLength(std::size_t fileLength, std::uint8_t b7, std::uint8_t b8, std::uint8_t b9,
                         std::uint8_t b10) {
    ID3v2Builder tag;
    tag.Frame("TIT2", "Song").SizeBytes(b7, b8, b9, b10);
    tag.Padding(fileLength - kHeader - tag.Body().size() - kTrailer);
    return tag.Build() + kV1Bytes;
}

struct FileCase {
    std::string name;
    std::string file;
    TagInfo v1;
    TagInfo v2;
};

std::vector<FileCase> FileCases() {
    std::vector<FileCase> cases;
    const auto add = [&cases](std::string name, std::string file, TagInfo v1, TagInfo v2) {
        cases.push_back({std::move(name), std::move(file), std::move(v1), std::move(v2)});
    };

    // --- The ID3v1 tag ---
    add("V1FieldsAsStoredWithNulPadding", Audio(500) + kV1Bytes, kV1, {});
    add("V1FieldsAsStoredWithSpacePadding",
        Audio(500) + ID3v1Tag("Song", "Band", "Album", "1999", "Note", 17, ' '),
        Record()
            .Marker("TAG")
            .Title(Spaced("Song"))
            .Artist(Spaced("Band"))
            .Album(Spaced("Album"))
            .Year("1999")
            .Comment(Spaced("Note"))
            .Genre("Rock")
            .Found(),
        {});
    {
        // A tagger that stores a track number puts a 0 in comment byte 29 and the number in 30.
        const std::string comment = std::string(28, 'c') + '\0' + '\x07';
        add("V1CommentKeepsTrackNumber", Audio(500) + ID3v1Tag("Song", "Band", "", "", comment),
            Record()
                .Marker("TAG")
                .Title(Nulled("Song"))
                .Artist(Nulled("Band"))
                .Album(Nulled(""))
                .Year(Nulled("", 4))
                .Comment(comment)
                .Genre("Blues")
                .Found(),
            {});
    }
    for (const auto& [genreByte, genre] : std::vector<std::pair<std::uint8_t, std::string>>{
             {125, "Dance Hall"}, {126, ""}, {255, ""}}) {
        add("V1GenreByte" + std::to_string(genreByte),
            Audio(500) + ID3v1Tag("Song", "Band", "", "", "", genreByte),
            Record()
                .Marker("TAG")
                .Title(Nulled("Song"))
                .Artist(Nulled("Band"))
                .Genre(genre)
                .Found(),
            {});
    }
    add("V1LowerCaseIdentifierIsNoTag", Audio(500) + "tag" + ID3v1Tag("Song", "Band").substr(3),
        Record().Marker("tag"), {});
    add("V1MixedCaseIdentifierIsNoTag", Audio(500) + "TAg" + ID3v1Tag("Song", "Band").substr(3),
        Record().Marker("TAg"), {});
    add("V1FileOfExactly128Bytes", ID3v1Tag("Song", "Band"),
        Record().Marker("TAG").Title(Nulled("Song")).Artist(Nulled("Band")).Genre("Blues").Found(),
        {});
    add("V1FileOf127BytesHasNoTag", ID3v1Tag("Song", "Band").substr(0, 127), {}, {});
    add("UntaggedFile", Audio(1000), kNoV1, {});
    add("FileShorterThanTheHeader", "ID3\x03\x00"s, {}, {});

    // --- The ID3v2 header ---
    const std::string fullV3 = ID3v2Builder()
                                   .Frame("TIT2", "Song")
                                   .Frame("TPE1", "Band")
                                   .Frame("TYER", "1999")
                                   .Frame("TCON", "(17)Rock")
                                   .Padding(100)
                                   .Build();
    const TagInfo fullV3Record =
        Record().Title(Spaced("Song")).Artist(Spaced("Band")).Year("1999").Genre("Rock").Found();
    add("V23TagWithoutAlbum", fullV3 + Audio(300), kNoV1, fullV3Record);
    add("BothRecordsFound", fullV3 + Audio(300) + kV1Bytes, kV1, fullV3Record);
    add("Byte1NotIMeansNoV2", "X" + fullV3.substr(1) + Audio(300) + kV1Bytes, kV1, {});
    add("Byte3Not3MeansNoV2", "ID4" + fullV3.substr(3) + Audio(300) + kV1Bytes, kV1, {});
    add("V24ReadAndWinsOverV1",
        ID3v2Builder().Version(4).Frame("TIT2", "Song").Padding(10).Build() + Audio(300) + kV1Bytes,
        kV1, V2Title("Song"));
    add("V25NotReadButV1Read",
        ID3v2Builder().Version(5).Frame("TIT2", "Song").Padding(10).Build() + Audio(300) + kV1Bytes,
        kV1, {});
    add("HeaderSizeZeroMeansNoV2",
        ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0, 0, 0, 0).Build() + Audio(300) + kV1Bytes,
        kV1, {});
    {
        // The declared size counts from the start of the file, header included.
        const std::string body = ID3v2Builder().Frame("TIT2", "Song").Body();
        const std::size_t fileLength = kHeader + body.size() + 300 + kTrailer;
        add("SizeOneMoreThanFileLeavesBothNotFound",
            ID3v2Builder()
                    .Raw(body)
                    .DeclaredSize(static_cast<std::uint32_t>(fileLength + 1))
                    .Build() +
                Audio(300) + kV1Bytes,
            {}, {});
    }
    {
        // A size equal to the file length runs 10 bytes past its end; they read as NUL bytes.
        const std::string body =
            ID3v2Builder().Frame("TIT2", "Song").RawFrame("TCON", 11, 0, "\0Rock"s).Body();
        add("SizeEqualToFileLengthReadsPastTheEndAsNul",
            ID3v2Builder()
                .Raw(body)
                .DeclaredSize(static_cast<std::uint32_t>(kHeader + body.size()))
                .Build(),
            {}, Record().Title(Spaced("Song")).Genre("Rock"s + std::string(6, '\0')).Found());
    }
    // Each size byte is used whole: 0x80 at b7 weighs 268435456 instead of being masked to 0.
    add("SizeBytesTopBitNotMasked",
        ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0x80, 0, 0, 0).Build() + Audio(300) +
            kV1Bytes,
        {}, {});
    add("SizeBytes0_2_0_0FitAFileOf32768", FileOfLength(32768, 0, 2, 0, 0), kV1, V2Title("Song"));
    add("SizeBytes0_2_0_0ExceedAFileOf32767", FileOfLength(32767, 0, 2, 0, 0), {}, {});
    add("SizeBytes1_0_0_0FitAFileOf2097152", FileOfLength(2097152, 1, 0, 0, 0), kV1,
        V2Title("Song"));
    add("SizeBytes1_0_0_0ExceedAFileOf2097151", FileOfLength(2097151, 1, 0, 0, 0), {}, {});

    // --- Frame values ---
    add("GenreNumberAloneIsEmpty", V3File("TCON", "(17)"), kNoV1, V2Genre(""));
    add("GenreAfterNumberIsTrimmed", V3File("TCON", "(17) Rock "), kNoV1, V2Genre("Rock"));
    add("GenreWithoutParenthesesKeepsLeadingSpace", V3File("TCON", " Rock "), kNoV1,
        V2Genre(" Rock "));
    add("GenreWithoutClosingParenthesisIsTrimmedWhole", V3File("TCON", "(17 Rock "), kNoV1,
        V2Genre("(17 Rock"));
    add("GenreIsNotCutToAWidth", V3File("TCON", std::string(40, 'g')), kNoV1,
        V2Genre(std::string(40, 'g')));
    add("TitleCutTo30", V3File("TIT2", std::string(30, 't') + std::string(15, 'x')), kNoV1,
        V2Title(std::string(30, 't')));
    add("YearCutTo4", V3File("TYER", "19999"), kNoV1, Record().Year("1999").Found());
    add("V23WithNoneOfTheFiveFrames",
        ID3v2Builder().Frame("TXXX", "Other").Frame("COMM", "engNote").Padding(50).Build() +
            Audio(200),
        kNoV1, Record().Found());
    // Only the last size byte counts: 300 is 0x012C, so the text is 0x2C - 1 = 43 characters.
    add("SizeField300GivesA43CharacterText",
        ID3v2Builder().RawFrame("TCON", 300, 0, "\0"s + std::string(299, 'g')).Build() + Audio(200),
        kNoV1, V2Genre(std::string(43, 'g')));
    add("TextCutShortByTheEndOfTheBody",
        ID3v2Builder().RawFrame("TIT2", 11, 0, "\0Son"s).Build() + Audio(200), kNoV1,
        V2Title("Son"));
    add("TextStartingPastTheEndOfTheBodyIsEmpty",
        ID3v2Builder().RawFrame("TIT2", 5, 0, "").Build() + Audio(200), kNoV1, V2Title(""));
    {
        // The first "TIT2" anywhere in the body is taken, here a fake frame inside a comment.
        const std::string fake = "TIT2\x00\x00\x00\x05\x00\x00\x00"s + "Fake";
        add("TIT2InsideAnEarlierCommentIsTakenAsTitle",
            ID3v2Builder().Frame("COMM", "eng" + fake).Frame("TIT2", "Real").Build() + Audio(200),
            kNoV1, V2Title("Fake"));
    }

    // --- Versions and flags ---
    add("V22FramesWithArtistFromTOA",
        ID3v2Builder()
                .Version(2)
                .Frame("TT2", "Song")
                .Frame("TAL", "Album")
                .Frame("TOA", "Band")
                .Frame("TYE", "1999")
                .Frame("TCO", "(17)Rock")
                .Build() +
            Audio(200),
        kNoV1,
        Record()
            .Title(Spaced("Song"))
            .Artist(Spaced("Band"))
            .Album(Spaced("Album"))
            .Year("1999")
            .Genre("Rock")
            .Found());
    add("V22LeadPerformerTP1IsNotRead",
        ID3v2Builder().Version(2).Frame("TT2", "Song").Frame("TP1", "Band").Build() + Audio(200),
        kNoV1, V2Title("Song"));
    for (const std::uint8_t flag : {0x80, 0x40}) {
        add("V23TitleWithFlag" + std::to_string(flag) + "IsSkipped",
            ID3v2Builder().Frame("TIT2", "Song", flag).Frame("TPE1", "Band").Build() + Audio(200),
            kNoV1, Record().Artist(Spaced("Band")).Found());
    }
    add("V23Flag0x20AndFirstFlagsByteHaveNoEffect",
        ID3v2Builder().Raw("TIT2\x00\x00\x00\x05\xFF\x20\x00"s + "Song").Build() + Audio(200),
        kNoV1, V2Title("Song"));
    // A skipped frame's text is never extracted, so its size byte 0 is no failure.
    add("SkippedFrameWithSizeByteZeroIsNoFailure",
        ID3v2Builder().RawFrame("TIT2", 0x100, 0x80, "\0Song"s).Frame("TPE1", "Band").Build() +
            Audio(200),
        kNoV1, Record().Artist(Spaced("Band")).Found());

    // --- Parse failures: V2 not found as a whole, V1 still read ---
    add("SizeByteZeroFailsTheWholeTag",
        ID3v2Builder()
                .Frame("TIT2", "Song")
                .RawFrame("TALB", 0x100, 0, "\0Album"s)
                .Frame("TPE1", "Band")
                .Build() +
            Audio(200) + kV1Bytes,
        kV1, {});
    add("IdentifierAtPosition40000FailsTheTag",
        ID3v2Builder().Padding(39999).Frame("TIT2", "Song").Build() + Audio(200) + kV1Bytes, kV1,
        {});
    {
        // The 16-bit position limit: 32758 is the last position for an ID3v2.3 identifier, 32767
        // for an ID3v2.2 one. A failure discards the title already extracted from the start.
        for (const std::size_t position : {32758, 32759}) {
            ID3v2Builder tag;
            tag.Frame("TIT2", "Song");
            tag.Padding(position - 1 - tag.Body().size()).Frame("TALB", "Album");
            const TagInfo expected =
                position == 32758
                    ? TagInfo(Record().Title(Spaced("Song")).Album(Spaced("Album")).Found())
                    : TagInfo{};
            add("V23AlbumAtPosition" + std::to_string(position), tag.Build() + Audio(200), kNoV1,
                expected);
        }
        for (const std::size_t position : {32767, 32768}) {
            ID3v2Builder tag;
            tag.Version(2).Frame("TT2", "Song");
            tag.Padding(position - 1 - tag.Body().size()).Frame("TAL", "Album");
            const TagInfo expected =
                position == 32767
                    ? TagInfo(Record().Title(Spaced("Song")).Album(Spaced("Album")).Found())
                    : TagInfo{};
            add("V22AlbumAtPosition" + std::to_string(position), tag.Build() + Audio(200), kNoV1,
                expected);
        }
    }
    add("SizeBytePastTheEndOfTheBodyFails",
        ID3v2Builder().Frame("TPE1", "Band").Raw("TIT2\x00\x00"s).Build() + Audio(200), kNoV1, {});
    add("FlagsBytePastTheEndOfTheBodyFails",
        ID3v2Builder().Frame("TPE1", "Band").Raw("TIT2\x00\x00\x00\x05\x00"s).Build() + Audio(200),
        kNoV1, {});
    add("V22SizeBytePastTheEndOfTheBodyFails",
        ID3v2Builder().Version(2).Frame("TOA", "Band").Raw("TT2\x00\x00"s).Build() + Audio(200),
        kNoV1, {});

    // --- ID3v2.4: frames walked by their sync-safe sizes ---
    const auto v4 = [] { return ID3v2Builder().Version(4); };
    const TagInfo songBand = Record().Title(Spaced("Song")).Artist(Spaced("Band")).Found();
    add("V24AllFiveFrames",
        v4().Frame("TIT2", "Song")
                .Frame("TALB", "Album")
                .Frame("TPE1", "Band")
                .Frame("TDRC", "1999-04-01")
                .Frame("TCON", "(17)Rock")
                .Padding(50)
                .Build() +
            Audio(300),
        kNoV1,
        Record()
            .Title(Spaced("Song"))
            .Album(Spaced("Album"))
            .Artist(Spaced("Band"))
            .Year("1999")
            .Genre("Rock")
            .Found());
    add("V24OnlyPaddingIsFoundEmpty", v4().Padding(20).Build() + Audio(300) + kV1Bytes, kV1,
        Record().Found());
    {
        // Sizes of 128 and more take all four bytes: under the ID3v2.3 rule, which reads the last
        // byte only, this 301-byte album would end after 45 bytes and this title after 73.
        const std::string album = std::string(300, 'L');
        const std::string title = std::string(200, 'T');
        add("V24SizesOfMoreThanOneByte",
            v4().Frame("TALB", album).Frame("TIT2", title).Frame("TPE1", "Band").Build() +
                Audio(300),
            kNoV1,
            Record()
                .Album(std::string(30, 'L'))
                .Title(std::string(30, 'T'))
                .Artist(Spaced("Band"))
                .Found());
    }
    add("V24IdentifierInsideAnotherFramesDataIsNoFrame",
        v4().PayloadFrame("PRIV", "owner\0TIT2\0\0\0\x06\0\0\0Fake!"s)
                .Frame("TIT2", "Song")
                .Build() +
            Audio(300),
        kNoV1, V2Title("Song"));
    add("V24FirstFrameOfAnIdentifierWins",
        v4().Frame("TIT2", "Song").Frame("TIT2", "Other").Build() + Audio(300), kNoV1,
        V2Title("Song"));
    add("V24FramesAfterThePaddingAreNotRead",
        v4().Frame("TIT2", "Song").Padding(10).Frame("TPE1", "Band").Build() + Audio(300), kNoV1,
        V2Title("Song"));
    add("V24FrameBeyondTheBodyEndsTheWalkAndKeepsWhatCameBefore",
        v4().Frame("TIT2", "Song").RawFrame("TPE1", 1000, 0, "\0Band"s).Build() + Audio(300), kNoV1,
        V2Title("Song"));
    add("V24CompressedOrEncryptedFramesArePassedOver",
        v4().Frame("TIT2", "Packed", 0x08)
                .Frame("TPE1", "Secret", 0x04)
                .Frame("TIT2", "Song")
                .Frame("TPE1", "Band")
                .Build() +
            Audio(300),
        kNoV1, songBand);
    add("V24FooterAfterTheBody",
        v4().Frame("TIT2", "Song").Frame("TPE1", "Band").Footer().Build() + Audio(300) + kV1Bytes,
        kV1, songBand);

    // The extended header, whose size counts itself, comes before the frames.
    add("V24ExtendedHeader",
        v4().ExtendedHeader().Frame("TIT2", "Song").Frame("TPE1", "Band").Build() + Audio(300),
        kNoV1, songBand);
    add("V24ExtendedHeaderWithCrc",
        v4().ExtendedHeader(0x20, "\x05\x01"s + fakes::SyncSafeBytes(0x1234567))
                .Frame("TIT2", "Song")
                .Frame("TPE1", "Band")
                .Build() +
            Audio(300),
        kNoV1, songBand);
    add("V24ExtendedHeaderFlagWithoutOneReadsTheFramesAsHeader",
        v4().Flags(0x40).Frame("TIT2", "Song").Build() + Audio(300) + kV1Bytes, kV1, {});
    for (const auto& [name, sizeBytes] : std::vector<std::pair<std::string, std::string>>{
             {"SizeBelowSix", fakes::SyncSafeBytes(5)},
             {"SizeBeyondTheBody", fakes::SyncSafeBytes(1000)},
             {"SizeNotSyncSafe", "\0\0\0\x86"s}}) {
        // The frames have no known start, so the tag reads as none and the ID3v1 tag names it.
        add("V24ExtendedHeader" + name + "LeavesV2NotFound",
            v4().Flags(0x40).Raw(sizeBytes + "\x01\x00"s).Frame("TIT2", "Song").Build() +
                Audio(300) + kV1Bytes,
            kV1, {});
    }
    add("V24ExtendedHeaderInAShortBody",
        v4().Flags(0x40).Raw("\0\0"s).Build() + Audio(300) + kV1Bytes, kV1, {});

    // Unsynchronisation, of every frame by the header's flag or of one by its own, is undone
    // before the text is read; the sizes count the unsynchronised bytes.
    {
        const std::string title = "\x01\xFF\xFE"s + fakes::Utf16Bytes(u"\u00FFSong", false);
        const TagInfo unsynchronised =
            Record().Title("\xC3\xBFSong" + std::string(25, ' ')).Artist(Spaced("Band")).Found();
        add("V24TagUnsynchronisation",
            v4().Flags(0x80)
                    .PayloadFrame("TIT2", fakes::Unsynchronised(title))
                    .Frame("TPE1", "Band")
                    .Build() +
                Audio(300),
            kNoV1, unsynchronised);
        add("V24FrameUnsynchronisation",
            v4().PayloadFrame("TIT2", fakes::Unsynchronised(title), 0x02)
                    .Frame("TPE1", "Band")
                    .Build() +
                Audio(300),
            kNoV1, unsynchronised);
        // Frame flags 0x03: unsynchronised, then the data-length indicator before the text.
        add("V24FrameUnsynchronisationWithDataLength",
            v4().PayloadFrame(
                    "TIT2",
                    fakes::Unsynchronised(
                        fakes::SyncSafeBytes(static_cast<std::uint32_t>(title.size())) + title),
                    0x03)
                    .Frame("TPE1", "Band")
                    .Build() +
                Audio(300),
            kNoV1, unsynchronised);
    }
    add("V24WithoutUnsynchronisationKeepsTheBytes",
        v4().Frame("TIT2", "A\xFF\0B"s).Build() + Audio(300), kNoV1, V2Title("A\xFF\0B"s));
    // A grouping byte and a data-length indicator stand before the text, in that order.
    add("V24DataLengthIndicator",
        v4().PayloadFrame("TIT2", fakes::SyncSafeBytes(5) + "\0Song"s, 0x01)
                .Frame("TPE1", "Band")
                .Build() +
            Audio(300),
        kNoV1, songBand);
    add("V24GroupingIdentity",
        v4().PayloadFrame("TIT2", "\x07\0Song"s, 0x40).Frame("TPE1", "Band").Build() + Audio(300),
        kNoV1, songBand);
    add("V24GroupingIdentityAndDataLengthIndicator",
        v4().PayloadFrame("TIT2", "\x07"s + fakes::SyncSafeBytes(5) + "\0Song"s, 0x41)
                .Frame("TPE1", "Band")
                .Build() +
            Audio(300),
        kNoV1, songBand);
    add("V24DataLengthIndicatorInAShortFrameIsPassedOver",
        v4().PayloadFrame("TIT2", "\0\0"s, 0x01).Frame("TPE1", "Band").Build() + Audio(300), kNoV1,
        Record().Artist(Spaced("Band")).Found());

    // Frame sizes written as plain numbers, as some programs did in ID3v2.4 tags.
    {
        const std::string data200 = "\0"s + std::string(199, 'x');
        const std::string data256 = "\0"s + std::string(255, 'x');
        add("V24PlainSizeWithATopBitIsReadPlain",
            v4().RawFrame("TXXX", 200, 0, data200).Frame("TIT2", "Song").Build() + Audio(300),
            kNoV1, V2Title("Song"));
        // 00 00 01 00 reads 128 sync-safe, where no frame follows, and 256 plain, where one does.
        add("V24PlainSizeThatReadsBothWaysIsReadWhereAFrameFollows",
            v4().RawFrame("TXXX", 256, 0, data256).Frame("TIT2", "Song").Build() + Audio(300),
            kNoV1, V2Title("Song"));
        add("V24SyncSafeSizeThatReadsBothWaysStaysSyncSafe",
            v4().PayloadFrame("TXXX", data256.substr(0, 128)).Frame("TIT2", "Song").Build() +
                Audio(300),
            kNoV1, V2Title("Song"));
        add("V24PlainSizeBeyondTheBodyEndsTheWalk",
            v4().Frame("TPE1", "Band")
                    .RawFrame("TXXX", 0x800000, 0, data200)
                    .Frame("TIT2", "Song")
                    .Build() +
                Audio(300),
            kNoV1, Record().Artist(Spaced("Band")).Found());
    }
    return cases;
}

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// A source that uses all of the buffer it is given before it delivers what the file holds, as any
// source may: no record may depend on what a read leaves in the rest of the buffer.
class ScribblingSource : public id3::ByteSource {
public:
    explicit ScribblingSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Length() override { return m_bytes.Length(); }
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        std::fill_n(out, count, '\xA5');
        return m_bytes.ReadAt(offset, out, count);
    }

private:
    MemorySource m_bytes;
};

class ReadID3TagsTest : public testing::TestWithParam<FileCase> {
protected:
    void ExpectRecords(id3::ByteSource& file) {
        TagInfo v1;
        TagInfo v2;
        ID3v1v2 reader;
        reader.ReadID3Tags(file, v1, v2);
        EXPECT_EQ(v1, GetParam().v1);
        EXPECT_EQ(v2, GetParam().v2);
    }
};

TEST_P(ReadID3TagsTest, FillsBothRecords) {
    MemorySource file(GetParam().file);
    ExpectRecords(file);
}

TEST_P(ReadID3TagsTest, FillsTheSameRecordsWhateverASourceLeavesInItsBuffer) {
    ScribblingSource file(GetParam().file);
    ExpectRecords(file);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadID3TagsTest, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return info.param.name;
                         });

// The builder lays the bytes out as written here by hand, so the cases above cannot agree with the
// reader on a wrong layout.
TEST(ID3BuilderTest, MatchesHandWrittenBytes) {
    const std::string v23 = "ID3\x03\x00\x00\x00\x00\x01\x0C"s +  // size 140 = 1 * 128 + 12
                            "TIT2\x00\x00\x00\x05\x00\x20\x00"s + "Song" + std::string(125, '\0');
    EXPECT_EQ(ID3v2Builder().Frame("TIT2", "Song", 0x20).Padding(125).Build(), v23);

    const std::string v22 = "ID3\x02\x00\x00\x00\x00\x00\x0B"s + "TT2\x00\x00\x05\x00"s + "Song";
    EXPECT_EQ(ID3v2Builder().Version(2).Frame("TT2", "Song").Build(), v22);

    const std::string v1 = ID3v1Tag("T", "A", "L", "1999", "C", 17, ' ');
    ASSERT_EQ(v1.size(), kTrailer);
    EXPECT_EQ(v1.substr(0, 4), "TAGT");
    EXPECT_EQ(v1.substr(33, 1), "A");
    EXPECT_EQ(v1.substr(63, 1), "L");
    EXPECT_EQ(v1.substr(93, 5), "1999C");
    EXPECT_EQ(v1.substr(98, 29), std::string(29, ' '));
    EXPECT_EQ(v1[127], '\x11');

    TagInfo v1Record;
    TagInfo v2Record;
    MemorySource file(v23 + Audio(200));
    ID3v1v2().ReadID3Tags(file, v1Record, v2Record);
    EXPECT_EQ(v2Record, V2Title("Song"));
}

// The reader reads the header, the declared body and the trailer, never the whole file.
struct BytesReadCase {
    std::string name;
    std::string file;
    std::uint64_t mostBytes;
    bool v1Found;
    bool v2Found;
};

std::vector<BytesReadCase> BytesReadCases() {
    const std::string tag = ID3v2Builder().Frame("TIT2", "Song").Padding(200).Build();
    return {
        {"UntaggedReadsHeaderAndTrailerOnly", Audio(100000), kHeader + kTrailer, false, false},
        {"V1OnlyReadsHeaderAndTrailerOnly", Audio(100000) + kV1Bytes, kHeader + kTrailer, true,
         false},
        {"V2ReadsItsBodyButNotTheAudio", tag + Audio(100000) + kV1Bytes, tag.size() + kTrailer,
         true, true},
        {"HugeDeclaredSizeReadsTheHeaderOnly",
         ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0x7F, 0x7F, 0x7F, 0x7F).Build() +
             Audio(1000) + kV1Bytes,
         kHeader, false, false},
        // 255 in every size byte declares 538,984,575 bytes, the most the reader can compute.
        {"LargestDeclaredSizeReadsTheHeaderOnly",
         ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0xFF, 0xFF, 0xFF, 0xFF).Build() +
             Audio(1000) + kV1Bytes,
         kHeader, false, false},
    };
}

void PrintTo(const BytesReadCase& c, std::ostream* os) {
    *os << c.name;
}

class BytesReadTest : public testing::TestWithParam<BytesReadCase> {};

TEST_P(BytesReadTest, StaysWithinHeaderBodyAndTrailer) {
    MemorySource file(GetParam().file);
    TagInfo v1;
    TagInfo v2;
    ID3v1v2().ReadID3Tags(file, v1, v2);
    EXPECT_EQ(v1.Found, GetParam().v1Found);
    EXPECT_EQ(v2.Found, GetParam().v2Found);
    EXPECT_LE(file.BytesRead(), GetParam().mostBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, BytesReadTest, testing::ValuesIn(BytesReadCases()),
                         [](const testing::TestParamInfo<BytesReadCase>& info) {
                             return info.param.name;
                         });

// A source whose length or whose reads touching [m_failFrom, m_failTo) fail as a file system would.
class FailingSource : public id3::ByteSource {
public:
    FailingSource(std::string bytes, bool failLength, std::uint64_t failFrom, std::uint64_t failTo)
        : m_bytes(std::move(bytes)),
          m_failLength(failLength),
          m_failFrom(failFrom),
          m_failTo(failTo) {}

    std::uint64_t Length() override {
        if (m_failLength) {
            throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
        }
        return m_bytes.Length();
    }

    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        if (offset < m_failTo && offset + count > m_failFrom) {
            throw std::system_error(std::make_error_code(std::errc::io_error));
        }
        return m_bytes.ReadAt(offset, out, count);
    }

private:
    MemorySource m_bytes;
    bool m_failLength;
    std::uint64_t m_failFrom;
    std::uint64_t m_failTo;
};

TEST(ReadID3TagsFailureTest, AFailedReadLeavesOnlyTheRecordBeingFilledNotFound) {
    const std::string tag = ID3v2Builder().Frame("TIT2", "Song").Padding(50).Build();
    const std::string bytes = tag + Audio(300) + kV1Bytes;
    const std::uint64_t end = bytes.size();
    const TagInfo v2 = V2Title("Song");
    struct Case {
        const char* name;
        bool failLength;
        std::uint64_t failFrom;
        std::uint64_t failTo;
        TagInfo v1;
        TagInfo v2;
    };
    const std::vector<Case> cases = {
        {.name = "length", .failLength = true, .failFrom = 0, .failTo = 0, .v1 = {}, .v2 = {}},
        {.name = "header",
         .failLength = false,
         .failFrom = 0,
         .failTo = kHeader,
         .v1 = kV1,
         .v2 = {}},
        {.name = "body",
         .failLength = false,
         .failFrom = kHeader + 20,
         .failTo = kHeader + 21,
         .v1 = kV1,
         .v2 = {}},
        {.name = "ID3v1 marker",
         .failLength = false,
         .failFrom = end - kTrailer,
         .failTo = end - kTrailer + 1,
         .v1 = {},
         .v2 = v2},
        {.name = "ID3v1 genre byte",
         .failLength = false,
         .failFrom = end - 1,
         .failTo = end,
         .v1 = {},
         .v2 = v2},
    };
    for (const Case& c : cases) {
        FailingSource file(bytes, c.failLength, c.failFrom, c.failTo);
        TagInfo v1Record;
        TagInfo v2Record;
        EXPECT_NO_THROW(ID3v1v2().ReadID3Tags(file, v1Record, v2Record)) << c.name;
        EXPECT_EQ(v1Record, c.v1) << c.name;
        EXPECT_EQ(v2Record, c.v2) << c.name;
    }
}

// TagVersion and TagByte outlive a file; the next file must decide its own results.
TEST(ReadID3TagsStateTest, ValuesLeftByAnEarlierFileDecideNothing) {
    const std::string v22 =
        ID3v2Builder().Version(2).Frame("TT2", "Song 2").Frame("TOA", "Band 2").Build() +
        Audio(200);
    // The genre frame is searched last, so its flags byte 0x80 is what this file leaves in TagByte.
    const std::string v23 = ID3v2Builder()
                                .Frame("TIT2", "Song 3")
                                .Frame("TPE1", "Band 3")
                                .Frame("TCON", "Rock", 0x80)
                                .Build() +
                            Audio(200);
    const std::string untagged = Audio(1000);
    const std::vector<std::string> sequence = {v22, v23, v22, untagged, v23};

    ID3v1v2 reader;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        TagInfo v1;
        TagInfo v2;
        MemorySource file(sequence[i]);
        reader.ReadID3Tags(file, v1, v2);

        TagInfo freshV1;
        TagInfo freshV2;
        MemorySource freshFile(sequence[i]);
        ID3v1v2().ReadID3Tags(freshFile, freshV1, freshV2);

        EXPECT_EQ(v1, freshV1) << "file " << i;
        EXPECT_EQ(v2, freshV2) << "file " << i;
    }
    // The fresh readers must also be right, or the comparison above proves nothing.
    TagInfo v1;
    TagInfo v2;
    MemorySource file(v22);
    ID3v1v2().ReadID3Tags(file, v1, v2);
    EXPECT_EQ(v2, (TagInfo(Record().Title(Spaced("Song 2")).Artist(Spaced("Band 2")).Found())));
    MemorySource file3(v23);
    v2 = TagInfo{};
    ID3v1v2().ReadID3Tags(file3, v1, v2);
    EXPECT_EQ(v2, (TagInfo(Record().Title(Spaced("Song 3")).Artist(Spaced("Band 3")).Found())));
}

// Every one-byte read lands in TagByte and the header's version byte in TagVersion.
TEST(ReadID3TagsStateTest, TagByteAndTagVersionHoldTheLastOneByteReads) {
    ID3v1v2 reader;
    TagInfo v1;
    TagInfo v2;

    MemorySource flagsLast(ID3v2Builder().Frame("TCON", "Rock", 0x20).Build() + Audio(200));
    reader.ReadID3Tags(flagsLast, v1, v2);
    EXPECT_EQ(reader.TagVersion(), 3);
    EXPECT_EQ(reader.TagByte(), 0x20);

    v1 = TagInfo{};
    v2 = TagInfo{};
    MemorySource genreLast(ID3v2Builder().Version(4).Padding(20).Build() + Audio(200) +
                           ID3v1Tag("Song", "Band", "", "", "", 200));
    reader.ReadID3Tags(genreLast, v1, v2);
    EXPECT_EQ(reader.TagVersion(), 4);
    EXPECT_EQ(reader.TagByte(), 200);
}

// ParseID3v2Frames reads only ID3v2.2, ID3v2.3 and ID3v2.4 frames; any other version reads nothing.
TEST(ParseID3v2FramesTest, OtherVersionsGiveARecordNotFound) {
    const std::string body = ID3v2Builder().Frame("TIT2", "Song").Body();
    ID3v1v2 reader;
    reader.SetTagVersion(3);
    ASSERT_EQ(reader.ParseID3v2Frames(body), V2Title("Song"));
    for (const std::uint8_t version : {0, 1, 5, 255}) {
        reader.SetTagVersion(version);
        EXPECT_EQ(reader.ParseID3v2Frames(body), TagInfo{}) << "version " << int{version};
    }
}

}  // namespace
