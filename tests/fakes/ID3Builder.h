#pragma once

// Builders of ID3 tag bytes for tests: an ID3v2 tag to put at the start of a file and a 128-byte
// ID3v1 tag to put at its end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fakes {

// Builds an ID3v2 header followed by a body made of frames and raw bytes. Frames are laid out for
// the version set when they are appended, so call Version first.
class ID3v2Builder {
public:
    // Header byte 4, the major version; 3 unless set.
    ID3v2Builder& Version(std::uint8_t major) {
        m_version = major;
        return *this;
    }

    // Appends a text frame: for version 2 a 3-byte identifier and a 3-byte size, for any other
    // version a 4-byte identifier, a 4-byte size and the flag bytes 0 and `flags2`; then the
    // encoding byte 0 and `text`. The size, big-endian, is 1 + text.size().
    ID3v2Builder& Frame(const std::string& id, const std::string& text, std::uint8_t flags2 = 0) {
        return RawFrame(id, static_cast<std::uint32_t>(1 + text.size()), flags2,
                        std::string(1, '\0') + text);
    }

    // The same layout as Frame, but the size field is written verbatim (for version 2 its low 24
    // bits) and `payload` is appended as it is, without an encoding byte.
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
        m_sizeBytes = Synchsafe(size);
        return *this;
    }

    // Writes these four header size bytes verbatim.
    ID3v2Builder& SizeBytes(std::uint8_t b7, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10) {
        m_sizeBytes = std::array<std::uint8_t, 4>{b7, b8, b9, b10};
        return *this;
    }

    // The body as built so far, without the header.
    const std::string& Body() const { return m_body; }

    // "ID3", the version, revision 0, flags 0, the four size bytes, the body.
    std::string Build() const {
        const std::array<std::uint8_t, 4> sizeBytes =
            m_sizeBytes.value_or(Synchsafe(static_cast<std::uint32_t>(m_body.size())));
        std::string bytes = "ID3";
        bytes += static_cast<char>(m_version);
        bytes += '\0';
        bytes += '\0';
        for (const std::uint8_t b : sizeBytes) {
            bytes += static_cast<char>(b);
        }
        return bytes + m_body;
    }

private:
    static std::array<std::uint8_t, 4> Synchsafe(std::uint32_t size) {
        return {
            static_cast<std::uint8_t>(size >> 21), static_cast<std::uint8_t>((size >> 14) & 0x7F),
            static_cast<std::uint8_t>((size >> 7) & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
    }

    void AppendBigEndian(std::uint32_t value, int byteCount) {
        for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
            m_body += static_cast<char>((value >> shift) & 0xFF);
        }
    }

    std::uint8_t m_version = 3;
    std::string m_body;
    std::optional<std::array<std::uint8_t, 4>> m_sizeBytes;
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
