#pragma once

// Builders of ID3 tag bytes for tests: an ID3v2 tag to put at the start of a file and a 128-byte
// ID3v1 tag to put at its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fakes {

// The sync-safe form of `value` (below 2^28): four bytes of seven bits each, as ID3v2.4 stores its
// sizes. Values of 2^28 and more carry their top bits in the first byte.
inline std::string SyncSafeBytes(std::uint32_t value) {
    return {static_cast<char>(value >> 21), static_cast<char>((value >> 14) & 0x7F),
            static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

// `bytes` unsynchronised as the ID3v2 standards do it: a 0x00 after every 0xFF that is followed by
// 0x00 or by a byte of 0xE0 and more, or that ends the bytes.
inline std::string Unsynchronised(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const auto next = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
        if (bytes[i] == '\xFF' && (i + 1 == bytes.size() || next == 0 || next >= 0xE0)) {
            out += '\0';
        }
    }
    return out;
}

// The UTF-16 bytes of `text`, little-endian or big-endian, without a byte-order mark.
inline std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Builds an ID3v2 header followed by a body made of frames and raw bytes. Frames are laid out for
// the version set when they are appended, so call Version first.
class ID3v2Builder {
public:
    // Header byte 4, the major version; 3 unless set.
    ID3v2Builder& Version(std::uint8_t major) {
        m_version = major;
        return *this;
    }

    // Header byte 6, the flags; 0 unless set. ExtendedHeader and Footer set their own flags.
    ID3v2Builder& Flags(std::uint8_t flags) {
        m_flags = flags;
        return *this;
    }

    // Appends a text frame in ISO-8859-1: the encoding byte 0, then `text`.
    ID3v2Builder& Frame(const std::string& id, const std::string& text, std::uint8_t flags2 = 0) {
        return EncodedFrame(id, 0, text, flags2);
    }

    // Appends a text frame of the encoding byte `encoding`, then `text` as it is.
    ID3v2Builder& EncodedFrame(const std::string& id, std::uint8_t encoding,
                               const std::string& text, std::uint8_t flags2 = 0) {
        return PayloadFrame(id, static_cast<char>(encoding) + text, flags2);
    }

    // Appends a frame whose data is `payload` as it is, of the size payload.size(): for version 2
    // a 3-byte identifier and a 3-byte size, for any other version a 4-byte identifier, a 4-byte
    // size (sync-safe for version 4, else big-endian) and the flag bytes 0 and `flags2`.
    ID3v2Builder& PayloadFrame(const std::string& id, const std::string& payload,
                               std::uint8_t flags2 = 0) {
        const auto size = static_cast<std::uint32_t>(payload.size());
        if (m_version == 4) {
            const std::string sizeBytes = SyncSafeBytes(size);
            return RawFrame(id, static_cast<std::uint32_t>(BigEndian(sizeBytes)), flags2, payload);
        }
        return RawFrame(id, size, flags2, payload);
    }

    // The same layout as PayloadFrame, but the size field is written verbatim, big-endian (for
    // version 2 its low 24 bits).
    ID3v2Builder& RawFrame(const std::string& id, std::uint32_t sizeField, std::uint8_t flags2,
                           const std::string& payload) {
        m_body += id;
        if (m_version == 2) {
            AppendBigEndian(sizeField, 3);
        } else {
            AppendBigEndian(sizeField, 4);
            m_body += '\0';
            m_body += static_cast<char>(flags2);
        }
        m_body += payload;
        return *this;
    }

    // Sets the extended-header flag and appends an ID3v2.4 extended header: its sync-safe size
    // (6 + flagData.size()), one flag byte, `extendedFlags` and `flagData`. Call it before any
    // frame, as it goes where the body has got to.
    ID3v2Builder& ExtendedHeader(std::uint8_t extendedFlags = 0, const std::string& flagData = "") {
        m_flags |= 0x40;
        m_body += SyncSafeBytes(static_cast<std::uint32_t>(6 + flagData.size()));
        m_body += '\x01';
        m_body += static_cast<char>(extendedFlags);
        m_body += flagData;
        return *this;
    }

    // Sets the footer flag and ends the tag with a footer: "3DI", then the header's other bytes.
    ID3v2Builder& Footer() {
        m_flags |= 0x10;
        m_footer = true;
        return *this;
    }

    // Appends bytes to the body as they are.
    ID3v2Builder& Raw(const std::string& bytes) {
        m_body += bytes;
        return *this;
    }

    // Appends n NUL bytes to the body.
    ID3v2Builder& Padding(std::size_t n) {
        m_body.append(n, '\0');
        return *this;
    }

    // Writes `size` in the header instead of the body length, in the synchsafe 7-bit encoding.
    // Sizes of 2^28 and more carry their top bits in the first size byte, as the reader weighs it.
    ID3v2Builder& DeclaredSize(std::uint32_t size) {
        m_sizeBytes = SyncSafeBytes(size);
        return *this;
    }

    // Writes these four header size bytes verbatim.
    ID3v2Builder& SizeBytes(std::uint8_t b7, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10) {
        m_sizeBytes = std::string{static_cast<char>(b7), static_cast<char>(b8),
                                  static_cast<char>(b9), static_cast<char>(b10)};
        return *this;
    }

    // The body as built so far, without the header.
    const std::string& Body() const { return m_body; }

    // "ID3", the version, revision 0, the flags, the four size bytes, the body, and the footer
    // when one was asked for.
    std::string Build() const {
        const std::string sizeBytes =
            m_sizeBytes.value_or(SyncSafeBytes(static_cast<std::uint32_t>(m_body.size())));
        const std::string rest =
            std::string{static_cast<char>(m_version), '\0', static_cast<char>(m_flags)} + sizeBytes;
        return "ID3" + rest + m_body + (m_footer ? "3DI" + rest : "");
    }

private:
    static std::uint32_t BigEndian(const std::string& four) {
        std::uint32_t value = 0;
        for (const char c : four) {
            value = value << 8 | static_cast<std::uint8_t>(c);
        }
        return value;
    }

    void AppendBigEndian(std::uint32_t value, int byteCount) {
        for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
            m_body += static_cast<char>((value >> shift) & 0xFF);
        }
    }

    std::uint8_t m_version = 3;
    std::uint8_t m_flags = 0;
    bool m_footer = false;
    std::string m_body;
    std::optional<std::string> m_sizeBytes;
};

// A 128-byte ID3v1 tag: "TAG", then title, artist, album, year and comment, each cut or padded with
// `pad` to its width (30, 30, 30, 4, 30), then the genre byte.
inline std::string ID3v1Tag(const std::string& title, const std::string& artist,
                            const std::string& album = "", const std::string& year = "",
                            const std::string& comment = "", std::uint8_t genre = 0,
                            char pad = '\0') {
    const auto fit = [pad](const std::string& text, std::size_t width) {
        std::string fitted = text.substr(0, width);
        fitted.resize(width, pad);
        return fitted;
    };
    std::string tag = "TAG";
    tag += fit(title, 30);
    tag += fit(artist, 30);
    tag += fit(album, 30);
    tag += fit(year, 4);
    tag += fit(comment, 30);
    tag += static_cast<char>(genre);
    return tag;
}

// An ID3v1 tag from which a file is named `name`, an artist and a title joined by " - " as the
// stock titles are: split at the first " - ".
inline std::string ID3v1TagNaming(const std::string& name) {
    const std::size_t dash = name.find(" - ");
    return ID3v1Tag(name.substr(dash + 3), name.substr(0, dash));
}

}  // namespace fakes
