#include "id3/ID3v1v2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

enum class HeaderResult {
    kNoTag,           // not an ID3v2 header, or an empty tag: V2 stays not found
    kSizeBeyondFile,  // the declared size cannot be right: the whole read ends
    kTagged,          // a body of `tagSize` bytes follows the header
};

// Checks the ID3v2 header and works out the tag size. The 10 header bytes are read in one call;
// each byte is then taken through TagByte in turn, and checking stops at the first byte that rules
// a tag out. Bytes 5 and 6 (revision and header flags) change nothing in this narrow reader.
HeaderResult ReadID3v2Header(ByteSource& file, std::uint64_t fileLength, std::uint8_t& tagByte,
                             std::uint8_t& tagVersion, std::uint64_t& tagSize) {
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
        std::uint64_t tagSize = 0;
        switch (ReadID3v2Header(file, fileLength, m_tagByte, m_tagVersion, tagSize)) {
            case HeaderResult::kSizeBeyondFile:
                // A tag larger than the whole file ends the read at once: the ID3v1 tag is not
                // read either, so both records stay not found.
                return;
            case HeaderResult::kTagged:
                V2 = ParseID3v2Frames(ReadTagBody(file, tagSize));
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

TagInfo ID3v1v2::ParseID3v2Frames(const std::string& TagBody) {
    TagInfo record;
    const FrameLayout* layout = LayoutFor(m_tagVersion);
    if (layout == nullptr) {
        // Other versions, ID3v2.4 included, lay their frames out differently; they are not read.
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
        // Only the last byte of the frame size counts; the 1 is the text-encoding byte, which is
        // skipped and never interpreted.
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

        // The text may be cut short by the end of the body.
        const std::size_t textPosition = p + layout->textOffset;
        const std::string text =
            textPosition <= TagBody.size()
                ? TagBody.substr(textPosition - 1, static_cast<std::size_t>(textLength))
                : std::string();

        const FieldRule& rule = kID3v2Fields[i];
        record.*rule.field =
            rule.width == kWholeText ? GenreFromText(text) : FitToWidth(text, rule.width);
    }
    return record;
}

}  // namespace id3
