#pragma once

#include <cstdint>
#include <string>

#include "id3/ByteSource.h"
#include "id3/TagInfo.h"

namespace id3 {

// Turns text that the reader decoded from a tag's UTF-16 or UTF-8, given as UTF-8 of whole
// characters, into the bytes in which the platform keeps names. The reader hands it each
// fixed-width field already cut and padded to its width in characters (the genre whole), so a
// character the platform cannot carry must still come out as one character.
using NameBytesConversion = std::string (*)(const std::string& utf8);

// The ID3v1 and ID3v2.2/2.3/2.4 reader. It owns the two one-byte variables that its steps share,
// TagByte and TagVersion, for the life of the reader; each is read from the current file before it
// is tested, so a value left from an earlier file never decides a result. Not reentrant.
class ID3v1v2 {
public:
    // Decoded text is handed to `toNameBytes`; without one it stays UTF-8.
    explicit ID3v1v2(NameBytesConversion toNameBytes = nullptr) : m_toNameBytes(toNameBytes) {}

    // Sets the conversion of decoded text for the files read from now on; null keeps UTF-8.
    void SetNameBytes(NameBytesConversion toNameBytes) { m_toNameBytes = toNameBytes; }

    // Fills V2 from an ID3v2 tag at the start of `file` and V1 from an ID3v1 tag at its end. Both
    // records are expected in their initial state. Reports nothing: every failure leaves the record
    // being filled not found. A declared ID3v2 size larger than the file leaves both not found.
    void ReadID3Tags(ByteSource& file, TagInfo& V1, TagInfo& V2);

    // Picks the five text frames out of an ID3v2 tag body for the version in TagVersion;
    // `HeaderFlags`, the header's flags byte, says how an ID3v2.4 body is laid out. Answers a
    // record that is not found for other versions and for a body whose frames cannot be parsed.
    TagInfo ParseID3v2Frames(const std::string& TagBody, std::uint8_t HeaderFlags = 0);

    std::uint8_t TagByte() const { return m_tagByte; }
    std::uint8_t TagVersion() const { return m_tagVersion; }

    // Sets the version that ParseID3v2Frames reads, as the ID3v2 step of ReadID3Tags does.
    void SetTagVersion(std::uint8_t version) { m_tagVersion = version; }

private:
    // ID3v2.2 and ID3v2.3: each identifier's first occurrence anywhere in the body.
    TagInfo SearchFrames(const std::string& TagBody);
    // ID3v2.4: the frames one after another, as their sizes lay them out.
    TagInfo WalkVersion4Frames(const std::string& TagBody, std::uint8_t HeaderFlags) const;

    NameBytesConversion m_toNameBytes;
    std::uint8_t m_tagByte = 0;
    std::uint8_t m_tagVersion = 0;
};

// The ID3v1 genre name of a genre byte, or empty text for 126..255.
std::string GenreName(int GenreByte);

}  // namespace id3
