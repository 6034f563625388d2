// The tag reader over any bytes: both records keep their shapes, a record not found is as fresh
// as the caller gave it, an ID3v2 tag is found exactly when the failure rules allow, an ID3v1 tag
// is kept byte for byte, and the reader asks the file for nothing but its header, its declared tag
// body and its last 128 bytes. Text decoded from UTF-16 or UTF-8 reaches the platform's conversion
// as well-formed UTF-8 only, each fixed-width field as exactly its width in characters, and comes
// back as the conversion made it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "id3/ID3v1v2.h"
#include "id3/MemorySource.h"
#include "id3/TagInfo.h"

namespace {

using id3::TagInfo;

constexpr std::uint64_t kHeaderLength = 10;
constexpr std::uint64_t kTrailerLength = 128;

// A MemorySource that checks every request the reader makes of it. The whole buffer the reader
// offers is written before any byte is delivered, so a buffer smaller than its stated count is
// caught by the address sanitizer.
class CheckedSource : public id3::ByteSource {
public:
    explicit CheckedSource(const std::string& bytes) : m_bytes(bytes), m_length(bytes.size()) {}

    std::uint64_t Length() override { return m_length; }

    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        // A declared size that fits the file can still run up to the header's 10 bytes past its
        // end; nothing may reach further.
        FUZZ_CHECK(offset <= m_length);
        FUZZ_CHECK(count <= m_length + kHeaderLength - offset);
        std::memset(out, 0xA5, count);
        return m_bytes.ReadAt(offset, out, count);
    }

    std::uint64_t BytesRead() const { return m_bytes.BytesRead(); }

private:
    id3::MemorySource m_bytes;
    std::uint64_t m_length;
};

void CheckWidths(const TagInfo& tag) {
    FUZZ_CHECK(tag.Marker.size() == TagInfo::kMarkerWidth);
    FUZZ_CHECK(tag.Title.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(tag.Artist.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(tag.Album.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(tag.Year.size() == TagInfo::kYearWidth);
    FUZZ_CHECK(tag.Comment.size() == TagInfo::kTextWidth);
}

// The number of characters of `bytes` when it is well-formed UTF-8 (no overlong form, no
// surrogate, nothing past U+10FFFF); none otherwise.
std::optional<std::size_t> Utf8Characters(const std::string& bytes) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || bytes.size() - i < length) {
            return std::nullopt;
        }
        std::uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = cp << 6 | (next & 0x3Fu);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        i += length;
    }
    return characters;
}

// Well-formed UTF-8 with every character outside ASCII as one "?", as a code page without them
// would give it.
std::string QuestionMarks(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else if ((byte & 0xC0) != 0x80) {
            out += '?';
        }
    }
    return out;
}

// The conversions the reader is run with besides none: each checks what the reader hands it.
std::string CheckedUtf8(const std::string& utf8) {
    FUZZ_CHECK(Utf8Characters(utf8).has_value());
    return utf8;
}
std::string CheckedQuestionMarks(const std::string& utf8) {
    FUZZ_CHECK(Utf8Characters(utf8).has_value());
    return QuestionMarks(utf8);
}

// A fixed-width field of an ID3v2 record: its width in bytes, as stored, or, decoded, well-formed
// UTF-8 of exactly its width in characters.
void CheckV2Width(const std::string& field, std::size_t width) {
    FUZZ_CHECK(field.size() == width || Utf8Characters(field) == width);
}

// The same record read with the conversion to "?": a field kept as bytes is the same, a decoded
// one has gone through the conversion, so each fixed-width field is then its width in bytes.
void CheckConverted(const TagInfo& utf8, const TagInfo& converted) {
    const auto same = [](const std::string& a, const std::string& b) {
        return b == a || b == QuestionMarks(a);
    };
    FUZZ_CHECK(converted.Found == utf8.Found);
    FUZZ_CHECK(converted.Marker == utf8.Marker && converted.Comment == utf8.Comment);
    FUZZ_CHECK(same(utf8.Title, converted.Title) && converted.Title.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(same(utf8.Artist, converted.Artist) &&
               converted.Artist.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(same(utf8.Album, converted.Album) && converted.Album.size() == TagInfo::kTextWidth);
    FUZZ_CHECK(same(utf8.Year, converted.Year) && converted.Year.size() == TagInfo::kYearWidth);
    FUZZ_CHECK(same(utf8.Genre, converted.Genre));
}

// The size an ID3v2 header at the start of `file` declares, each size byte used whole; 0 when the
// file does not start with one.
std::uint64_t DeclaredSize(const std::string& file) {
    if (file.size() < kHeaderLength || file.compare(0, 3, "ID3") != 0) {
        return 0;
    }
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < kHeaderLength; ++i) {
        size = size * 128 + static_cast<unsigned char>(file[i]);
    }
    return size;
}

// Whether the reader's failure rules let the ID3v2 tag of `file` be found: a version it reads; in
// version 4 an extended header, where the flags announce one, whose sync-safe size (6 and more)
// lies within the body; in versions 2 and 3, for each of the version's five identifiers whose
// first occurrence lies in the body, that occurrence within the 16-bit position limit, the frame's
// size byte (and in version 3 its flags byte) within the body, and a size byte other than 0 unless
// the flags skip the frame. Bytes the declared size claims past the end of the file read as NUL.
bool V2Readable(const std::string& file, std::uint64_t declared) {
    struct Rules {
        const char* ids[5];
        std::size_t sizeByteOffset;
        std::size_t lastPosition;
        bool hasFlags;
    };
    static constexpr Rules kVersion2 = {{"TT2", "TAL", "TOA", "TYE", "TCO"}, 5, 32767, false};
    static constexpr Rules kVersion3 = {{"TIT2", "TALB", "TPE1", "TYER", "TCON"}, 7, 32758, true};
    if (declared == 0 || declared > file.size()) {
        return false;
    }
    const auto version = static_cast<unsigned char>(file[3]);
    if (version < 2 || version > 4) {
        return false;
    }
    std::string body = file.substr(kHeaderLength, declared);
    body.resize(declared, '\0');
    if (version == 4) {
        if ((static_cast<unsigned char>(file[5]) & 0x40) == 0) {
            return true;
        }
        std::uint64_t extendedSize = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto byte = i < body.size() ? static_cast<unsigned char>(body[i]) : 0x80;
            if (byte & 0x80) {
                return false;
            }
            extendedSize = extendedSize * 128 + byte;
        }
        return extendedSize >= 6 && extendedSize <= body.size();
    }
    const Rules& rules = version == 2 ? kVersion2 : kVersion3;
    for (const char* id : rules.ids) {
        const std::size_t index = body.find(id);
        if (index == std::string::npos) {
            continue;
        }
        const std::size_t p = index + 1;
        if (p > rules.lastPosition || p + rules.sizeByteOffset > body.size()) {
            return false;
        }
        bool skipped = false;
        if (rules.hasFlags) {
            if (p + 9 > body.size()) {
                return false;
            }
            skipped = (static_cast<unsigned char>(body[p + 8]) & 0xC0) != 0;
        }
        if (!skipped && body[p + rules.sizeByteOffset - 1] == '\0') {
            return false;
        }
    }
    return true;
}

void CheckRecords(const std::string& file, const TagInfo& v1, const TagInfo& v2,
                  std::uint64_t bytesRead) {
    CheckWidths(v1);
    FUZZ_CHECK(v2.Marker.size() == TagInfo::kMarkerWidth);
    FUZZ_CHECK(v2.Comment.size() == TagInfo::kTextWidth);
    CheckV2Width(v2.Title, TagInfo::kTextWidth);
    CheckV2Width(v2.Artist, TagInfo::kTextWidth);
    CheckV2Width(v2.Album, TagInfo::kTextWidth);
    CheckV2Width(v2.Year, TagInfo::kYearWidth);

    const std::uint64_t declared = DeclaredSize(file);
    const bool sizeBeyondFile = declared > file.size();
    if (sizeBeyondFile) {
        // The read ends after the header: neither record is touched.
        FUZZ_CHECK(v1 == TagInfo{});
        FUZZ_CHECK(v2 == TagInfo{});
        FUZZ_CHECK(bytesRead <= kHeaderLength);
        return;
    }
    FUZZ_CHECK(bytesRead <= kHeaderLength + declared + kTrailerLength);

    FUZZ_CHECK(v2.Found == V2Readable(file, declared));
    if (v2.Found) {
        // No ID3v2 frame fills the marker or the comment.
        FUZZ_CHECK(v2.Marker == TagInfo{}.Marker && v2.Comment == TagInfo{}.Comment);
    } else {
        FUZZ_CHECK(v2 == TagInfo{});
    }

    const bool hasTrailer = file.size() >= kTrailerLength;
    const std::string trailer = hasTrailer ? file.substr(file.size() - kTrailerLength) : "";
    const bool trailerIsTag = hasTrailer && trailer.compare(0, 3, "TAG") == 0;
    FUZZ_CHECK(v1.Found == trailerIsTag);
    if (v1.Found) {
        FUZZ_CHECK(v1.Marker == "TAG");
        FUZZ_CHECK(v1.Title == trailer.substr(3, 30));
        FUZZ_CHECK(v1.Artist == trailer.substr(33, 30));
        FUZZ_CHECK(v1.Album == trailer.substr(63, 30));
        FUZZ_CHECK(v1.Year == trailer.substr(93, 4));
        FUZZ_CHECK(v1.Comment == trailer.substr(97, 30));
        FUZZ_CHECK(v1.Genre == id3::GenreName(static_cast<unsigned char>(trailer[127])));
    } else {
        // The three bytes where the identifier would be are kept; every other field stays fresh.
        TagInfo fresh;
        if (hasTrailer) {
            FUZZ_CHECK(v1.Marker == trailer.substr(0, 3));
            fresh.Marker = v1.Marker;
        }
        FUZZ_CHECK(v1 == fresh);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);

    CheckedSource source(file);
    TagInfo v1;
    TagInfo v2;
    id3::ID3v1v2 fresh;
    fresh.ReadID3Tags(source, v1, v2);
    CheckRecords(file, v1, v2, source.BytesRead());

    // The reader's one-byte variables outlive a file; what earlier inputs left in them must not
    // change what this one gives.
    static id3::ID3v1v2 reused;
    CheckedSource again(file);
    TagInfo v1Again;
    TagInfo v2Again;
    reused.ReadID3Tags(again, v1Again, v2Again);
    FUZZ_CHECK(v1Again == v1);
    FUZZ_CHECK(v2Again == v2);

    // Without a conversion, decoded text stays UTF-8; with one, it goes through it.
    for (const id3::NameBytesConversion convert : {CheckedUtf8, CheckedQuestionMarks}) {
        CheckedSource converted(file);
        TagInfo v1Converted;
        TagInfo v2Converted;
        id3::ID3v1v2(convert).ReadID3Tags(converted, v1Converted, v2Converted);
        FUZZ_CHECK(v1Converted == v1);
        if (convert == CheckedUtf8) {
            FUZZ_CHECK(v2Converted == v2);
        } else {
            CheckConverted(v2, v2Converted);
        }
    }
    return 0;
}
