#include "id3/ID3v1v2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "id3/FrameText.h"
#include "id3/SyncSafe.h"

namespace id3 {
namespace {

// The ID3v2 header is the first 10 bytes of the file; the tag body follows it.
constexpr std::uint64_t kHeaderLength = 10;
// The ID3v1 tag is the last 128 bytes of the file.
constexpr std::uint64_t kTrailerLength = 128;

// Positions in the tag body are 1-based and held in a 16-bit signed integer, so no frame can be
// looked at whose identifier lies beyond this position.
constexpr std::size_t kMaxBodyPosition = 32767;
// In version 3 the flags byte at p + 9 must also stay within the 16-bit limit.
constexpr std::size_t kMaxVersion3Position = kMaxBodyPosition - 9;

// The second frame-flags byte of ID3v2.3: a compressed or encrypted frame cannot be read as text.
constexpr std::uint8_t kCompressionFlag = 0x80;
constexpr std::uint8_t kEncryptionFlag = 0x40;

// The header's flags that change how an ID3v2.4 body is read: every frame unsynchronised, and an
// extended header before the frames. The footer flag changes nothing here: the footer follows the
// body that the size counts.
constexpr std::uint8_t kTagUnsynchronisation = 0x80;
constexpr std::uint8_t kExtendedHeader = 0x40;
// The ID3v2.4 frame-format flags (the second flags byte). Grouping and a data-length indicator put
// 1 and 4 bytes before the frame's text, in that order; compressed or encrypted text cannot be
// read.
constexpr std::uint8_t kGroupingIdentity = 0x40;
constexpr std::uint8_t kVersion4Compression = 0x08;
constexpr std::uint8_t kVersion4Encryption = 0x04;
constexpr std::uint8_t kFrameUnsynchronisation = 0x02;
constexpr std::uint8_t kDataLengthIndicator = 0x01;
constexpr std::size_t kFrameHeaderLength = 10;
// The extended header's size counts itself: its 4 size bytes, the count of flag bytes and one.
constexpr std::size_t kShortestExtendedHeader = 6;

// Where the parts of a frame lie for one ID3v2 version, counted from the identifier's position p.
struct FrameLayout {
    // The identifiers of Title, Album, Artist, Year and Genre, in the order they are searched.
    std::array<std::string_view, 5> ids;
    std::size_t sizeByteOffset;
    std::size_t textOffset;
    bool hasFlagsByte;
    std::size_t maxPosition;
};

// ID3v2.2: 6-byte frame header (3 identifier, 3 size). The artist comes from the original-artist
// frame TOA; the lead-performer frame TP1 is not read.
constexpr FrameLayout kVersion2Layout = {
    {"TT2", "TAL", "TOA", "TYE", "TCO"}, 5, 7, false, kMaxBodyPosition};
// ID3v2.3: 10-byte frame header (4 identifier, 4 size, 2 flags).
constexpr FrameLayout kVersion3Layout = {
    {"TIT2", "TALB", "TPE1", "TYER", "TCON"}, 7, 11, true, kMaxVersion3Position};
// ID3v2.4 frames are walked, not searched, so only their identifiers are shared; the year comes
// from the recording time, which starts with it.
constexpr std::array<std::string_view, 5> kVersion4Ids = {"TIT2", "TALB", "TPE1", "TDRC", "TCON"};

// The field each identifier fills, in the same order as FrameLayout::ids, and its stored width.
// The genre has no width: it keeps the whole text.
struct FieldRule {
    std::string TagInfo::*field;
    std::size_t width;
};
constexpr std::size_t kWholeText = 0;
constexpr std::array<FieldRule, 5> kID3v2Fields = {{
    {&TagInfo::Title, TagInfo::kTextWidth},
    {&TagInfo::Album, TagInfo::kTextWidth},
    {&TagInfo::Artist, TagInfo::kTextWidth},
    {&TagInfo::Year, TagInfo::kYearWidth},
    {&TagInfo::Genre, kWholeText},
}};

// The ID3v1 text fields in the order they follow the "TAG" identifier, with their widths.
constexpr std::array<FieldRule, 5> kID3v1Fields = {{
    {&TagInfo::Title, TagInfo::kTextWidth},
    {&TagInfo::Artist, TagInfo::kTextWidth},
    {&TagInfo::Album, TagInfo::kTextWidth},
    {&TagInfo::Year, TagInfo::kYearWidth},
    {&TagInfo::Comment, TagInfo::kTextWidth},
}};

const FrameLayout* LayoutFor(std::uint8_t version) {
    switch (version) {
        case 2:
            return &kVersion2Layout;
        case 3:
            return &kVersion3Layout;
        default:
            return nullptr;
    }
}

// Reads up to `count` bytes at `offset`, going on after a short read until the data ends, and
// answers how many arrived.
std::size_t ReadUpTo(ByteSource& file, std::uint64_t offset, char* out, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const std::size_t got = file.ReadAt(offset + total, out + total, count - total);
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A text field is cut to its width and padded with spaces, so it is always left-aligned.
std::string FitToWidth(const std::string& text, std::size_t width) {
    std::string fitted = text.substr(0, width);
    fitted.resize(width, ' ');
    return fitted;
}

// A genre text such as "(17)Rock" carries a numeric reference in parentheses before the name; only
// the name after it is kept, and the number is not looked up. Any other text is kept as it is.
std::string GenreFromText(const std::string& text) {
    if (text.empty() || text.front() != '(') {
        return text;
    }
    const std::size_t close = text.find(')');
    if (close == std::string::npos) {
        return TrimSpaces(text);
    }
    return TrimSpaces(text.substr(close + 1));
}

// The text of a field, from a frame's encoding byte and the bytes of its text. Text in UTF-16 or
// UTF-8 is decoded, cut to the field's width in characters (the genre kept whole) and handed on in
// the platform's name bytes; text in any other encoding is kept as its bytes, cut to the width.
std::string FieldText(const FieldRule& rule, std::uint8_t version, std::uint8_t encoding,
                      const std::string& stored, NameBytesConversion toNameBytes) {
    const std::optional<std::u32string> decoded = DecodeFrameText(version, encoding, stored);
    if (!decoded) {
        return rule.width == kWholeText ? GenreFromText(stored) : FitToWidth(stored, rule.width);
    }
    const std::string utf8 = rule.width == kWholeText ? GenreFromText(Utf8FromCharacters(*decoded))
                                                      : FirstCharacters(*decoded, rule.width);
    return toNameBytes != nullptr ? toNameBytes(utf8) : utf8;
}

enum class HeaderResult {
    kNoTag,           // not an ID3v2 header, or an empty tag: V2 stays not found
    kSizeBeyondFile,  // the declared size cannot be right: the whole read ends
    kTagged,          // a body of `tagSize` bytes follows the header
};

// Checks the ID3v2 header and works out the tag size. The 10 header bytes are read in one call;
// each byte is then taken through TagByte in turn, and checking stops at the first byte that rules
// a tag out. Byte 5, the revision, changes nothing; byte 6, the flags, is handed out for ID3v2.4.
HeaderResult ReadID3v2Header(ByteSource& file, std::uint64_t fileLength, std::uint8_t& tagByte,
                             std::uint8_t& tagVersion, std::uint8_t& flags,
                             std::uint64_t& tagSize) {
    if (fileLength < kHeaderLength) {
        return HeaderResult::kNoTag;
    }
    std::array<char, kHeaderLength> header{};
    if (ReadUpTo(file, 0, header.data(), header.size()) != header.size()) {
        return HeaderResult::kNoTag;
    }
    auto take = [&](std::size_t index) {
        tagByte = static_cast<std::uint8_t>(header[index]);
        return tagByte;
    };
    // Byte 1 must be "I" too: the ID3v2 identifier is "ID3", and "D3" alone does not make a tag.
    if (take(0) != 'I' || take(1) != 'D' || take(2) != '3') {
        return HeaderResult::kNoTag;
    }
    tagVersion = take(3);
    flags = static_cast<std::uint8_t>(header[5]);

    // The size bytes are weighted as 7-bit groups but each byte is used whole, top bit included,
    // so that a malformed size stays what it says rather than being quietly repaired.
    constexpr std::array<std::uint64_t, 4> kSizeWeights = {2097152, 16384, 128, 1};
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < kSizeWeights.size(); ++i) {
        size += take(6 + i) * kSizeWeights[i];
    }
    // The size is compared with the whole file length, not the length after the header.
    if (size > fileLength) {
        return HeaderResult::kSizeBeyondFile;
    }
    if (size == 0) {
        return HeaderResult::kNoTag;
    }
    tagSize = size;
    return HeaderResult::kTagged;
}

// Reads the tag body that follows the header. A size that fits the file length can still run up
// to 10 bytes past its end; those missing bytes are NUL, so the body always has the tag size. They
// are set after the read, because a source may have used all of the buffer it was given.
std::string ReadTagBody(ByteSource& file, std::uint64_t tagSize) {
    std::string tagBody(static_cast<std::size_t>(tagSize), '\0');
    const std::size_t got = ReadUpTo(file, kHeaderLength, tagBody.data(), tagBody.size());
    std::fill(tagBody.begin() + static_cast<std::ptrdiff_t>(got), tagBody.end(), '\0');
    return tagBody;
}

// Reads the ID3v1 tag in the last 128 bytes, in one call. A read that fails part-way leaves V1
// untouched, so the caller never sees half a record.
void ReadID3v1(ByteSource& file, std::uint64_t fileLength, std::uint8_t& tagByte, TagInfo& V1) {
    if (fileLength < kTrailerLength) {
        return;
    }
    std::string trailer(kTrailerLength, '\0');
    const std::size_t got =
        ReadUpTo(file, fileLength - kTrailerLength, trailer.data(), trailer.size());
    if (got < TagInfo::kMarkerWidth) {
        return;
    }
    std::string marker = trailer.substr(0, TagInfo::kMarkerWidth);
    if (marker != "TAG") {
        // The three bytes are kept so that the caller can see what the file ends with.
        V1.Marker = std::move(marker);
        V1.Found = false;
        return;
    }
    if (got < trailer.size()) {
        return;
    }

    TagInfo record;
    record.Marker = std::move(marker);
    std::size_t offset = TagInfo::kMarkerWidth;
    for (const FieldRule& rule : kID3v1Fields) {
        // The bytes are kept as stored, padding and any track number in the comment included.
        record.*rule.field = trailer.substr(offset, rule.width);
        offset += rule.width;
    }
    tagByte = static_cast<std::uint8_t>(trailer[offset]);
    record.Genre = GenreName(tagByte);
    record.Found = true;
    V1 = std::move(record);
}

std::uint32_t BigEndian(std::string_view four) {
    std::uint32_t value = 0;
    for (const char c : four) {
        value = value << 8 | static_cast<std::uint8_t>(c);
    }
    return value;
}

// Whether a frame identifier (four of A-Z and 0-9) begins at `at`.
bool FrameIdAt(const std::string& body, std::size_t at) {
    if (at > body.size() || body.size() - at < 4) {
        return false;
    }
    return std::all_of(body.begin() + static_cast<std::ptrdiff_t>(at),
                       body.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Whether what begins at `at` can follow a frame: another frame, the padding or the body's end.
bool FrameMayEndAt(const std::string& body, std::size_t at) {
    return at == body.size() || (at < body.size() && body[at] == '\0') || FrameIdAt(body, at);
}

// The size of the ID3v2.4 frame whose header is at `at`. The standard stores it sync-safe, but some
// programs wrote ID3v2.3's plain 32-bit number into ID3v2.4 tags. A size with a top bit set can
// only be such a number; one that reads both ways (128 and more) is taken the way after which
// another frame, the padding or the end of the body follows, sync-safe when both ways or neither
// do.
std::uint64_t Version4FrameSize(const std::string& body, std::size_t at) {
    const std::string_view sizeBytes = std::string_view(body).substr(at + 4, 4);
    const std::uint32_t plain = BigEndian(sizeBytes);
    const std::optional<std::uint32_t> syncSafe = SyncSafeValue(sizeBytes);
    if (!syncSafe) {
        return plain;
    }
    const std::size_t data = at + kFrameHeaderLength;
    if (*syncSafe != plain && !FrameMayEndAt(body, data + *syncSafe) &&
        FrameMayEndAt(body, data + plain)) {
        return plain;
    }
    return *syncSafe;
}

// Where the first ID3v2.4 frame begins: after the extended header when the flags announce one.
// None when its size cannot be right, since the frames then have no known start.
std::optional<std::size_t> FirstVersion4Frame(const std::string& body, std::uint8_t flags) {
    if ((flags & kExtendedHeader) == 0) {
        return 0;
    }
    if (body.size() < 4) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> size = SyncSafeValue(std::string_view(body).substr(0, 4));
    if (!size || *size < kShortestExtendedHeader || *size > body.size()) {
        return std::nullopt;
    }
    return *size;
}

}  // namespace

void ID3v1v2::ReadID3Tags(ByteSource& file, TagInfo& V1, TagInfo& V2) {
    // Every failure below only leaves the record being filled not found: naming a track must never
    // stop because one file is unreadable or malformed.
    std::uint64_t fileLength = 0;
    try {
        fileLength = file.Length();
    } catch (...) {
        return;
    }

    try {
        std::uint8_t flags = 0;
        std::uint64_t tagSize = 0;
        switch (ReadID3v2Header(file, fileLength, m_tagByte, m_tagVersion, flags, tagSize)) {
            case HeaderResult::kSizeBeyondFile:
                // A tag larger than the whole file ends the read at once: the ID3v1 tag is not
                // read either, so both records stay not found.
                return;
            case HeaderResult::kTagged:
                V2 = ParseID3v2Frames(ReadTagBody(file, tagSize), flags);
                break;
            case HeaderResult::kNoTag:
                break;
        }
    } catch (...) {
        // V2 stays not found; the ID3v1 tag is still worth reading.
    }

    try {
        ReadID3v1(file, fileLength, m_tagByte, V1);
    } catch (...) {
        // V1 stays not found.
    }
}

TagInfo ID3v1v2::ParseID3v2Frames(const std::string& TagBody, std::uint8_t HeaderFlags) {
    if (m_tagVersion == 4) {
        return WalkVersion4Frames(TagBody, HeaderFlags);
    }
    // Versions 2 and 3 have no header flag that this reader follows.
    return SearchFrames(TagBody);
}

TagInfo ID3v1v2::SearchFrames(const std::string& TagBody) {
    TagInfo record;
    const FrameLayout* layout = LayoutFor(m_tagVersion);
    if (layout == nullptr) {
        // Other versions lay their frames out in ways of their own; they are not read.
        return record;
    }
    // A readable tag is found even when none of the five frames is in it.
    record.Found = true;

    for (std::size_t i = 0; i < layout->ids.size(); ++i) {
        // The frame is found by plain search over the whole body, so the first occurrence of the
        // identifier is taken even when it lies inside another frame's data.
        const std::size_t index = TagBody.find(layout->ids[i]);
        if (index == std::string::npos) {
            continue;
        }
        // From here on positions are 1-based, as the limits below are stated.
        const std::size_t p = index + 1;
        // A parse failure discards everything, fields already extracted included.
        if (p > layout->maxPosition) {
            return TagInfo{};
        }
        const std::size_t sizeBytePosition = p + layout->sizeByteOffset;
        if (sizeBytePosition > TagBody.size()) {
            return TagInfo{};
        }
        // Only the last byte of the frame size counts; the 1 is the text-encoding byte.
        const int textLength = static_cast<unsigned char>(TagBody[sizeBytePosition - 1]) - 1;

        if (layout->hasFlagsByte) {
            const std::size_t flagsBytePosition = p + 9;
            if (flagsBytePosition > TagBody.size()) {
                return TagInfo{};
            }
            m_tagByte = static_cast<std::uint8_t>(TagBody[flagsBytePosition - 1]);
            if ((m_tagByte & (kCompressionFlag | kEncryptionFlag)) != 0) {
                continue;
            }
        }
        if (textLength < 0) {
            return TagInfo{};
        }

        // The encoding byte stands just before the text; the text may be cut short by the end of
        // the body, the encoding byte too, which leaves the text empty.
        const std::size_t textPosition = p + layout->textOffset;
        const bool hasText = textPosition <= TagBody.size();
        const auto encoding = textPosition - 1 <= TagBody.size()
                                  ? static_cast<std::uint8_t>(TagBody[textPosition - 2])
                                  : std::uint8_t{0};
        const std::string text =
            hasText ? TagBody.substr(textPosition - 1, static_cast<std::size_t>(textLength))
                    : std::string();

        const FieldRule& rule = kID3v2Fields[i];
        record.*rule.field = FieldText(rule, m_tagVersion, encoding, text, m_toNameBytes);
    }
    return record;
}

TagInfo ID3v1v2::WalkVersion4Frames(const std::string& TagBody, std::uint8_t HeaderFlags) const {
    const std::optional<std::size_t> first = FirstVersion4Frame(TagBody, HeaderFlags);
    if (!first) {
        return TagInfo{};
    }
    TagInfo record;
    record.Found = true;
    std::array<bool, kVersion4Ids.size()> filled{};

    // The walk ends at the padding, at anything that is no frame header, and at a frame that
    // claims more bytes than the body has left; the frames before it count.
    std::size_t at = *first;
    while (TagBody.size() - at >= kFrameHeaderLength && FrameIdAt(TagBody, at)) {
        const std::uint64_t size = Version4FrameSize(TagBody, at);
        if (size > TagBody.size() - at - kFrameHeaderLength) {
            break;
        }
        const std::size_t frame = at;
        at += kFrameHeaderLength + static_cast<std::size_t>(size);

        const auto known = std::find(kVersion4Ids.begin(), kVersion4Ids.end(),
                                     std::string_view(TagBody).substr(frame, 4));
        const auto field = static_cast<std::size_t>(known - kVersion4Ids.begin());
        const auto format = static_cast<std::uint8_t>(TagBody[frame + 9]);
        if (known == kVersion4Ids.end() || filled[field] ||
            (format & (kVersion4Compression | kVersion4Encryption)) != 0) {
            continue;
        }
        std::string data =
            TagBody.substr(frame + kFrameHeaderLength, static_cast<std::size_t>(size));
        // The sizes count the unsynchronised bytes, and unsynchronisation covers everything after
        // the frame header, the bytes before the text included.
        if ((format & kFrameUnsynchronisation) != 0 || (HeaderFlags & kTagUnsynchronisation) != 0) {
            data = Resynchronised(data);
        }
        const std::size_t before = ((format & kGroupingIdentity) != 0 ? 1 : 0) +
                                   ((format & kDataLengthIndicator) != 0 ? 4 : 0);
        if (data.size() < before) {
            continue;
        }
        data.erase(0, before);
        const auto encoding = data.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(data[0]);
        const std::string text = data.empty() ? std::string() : data.substr(1);
        const FieldRule& rule = kID3v2Fields[field];
        record.*rule.field = FieldText(rule, 4, encoding, text, m_toNameBytes);
        filled[field] = true;
    }
    return record;
}

}  // namespace id3
