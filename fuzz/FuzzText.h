#pragma once

// Characters for the fuzz targets whose writers spell characters as the launchers' and Wine's
// writers do, in escapes: code points drawn from the input, and their UTF-8, made here apart from
// the readers under test.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"

namespace fuzz {

inline bool IsSurrogate(char32_t point) {
    return point >= 0xD800 && point <= 0xDFFF;
}

// Code points from a text field of the input: a byte below 0x80 is that character; a byte from
// 0x80 to 0xEF and the byte after it make one of U+0080 to U+707F; a byte of 0xF0 or above and the
// three after it make any code point that UTF-8 can say.
inline std::u32string TakeCodePoints(InputReader& input, std::size_t maxBytes) {
    const std::string bytes = input.Text(maxBytes);
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        const auto next = [&] {
            return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : 0u;
        };
        if (byte < 0x80) {
            text.push_back(byte);
        } else if (byte < 0xF0) {
            text.push_back(0x80 + ((static_cast<char32_t>(byte - 0x80) << 8) | next()));
        } else {
            char32_t point = next();
            point = point << 8 | next();
            point = (point << 8 | next()) % 0x110000;
            text.push_back(IsSurrogate(point) ? point + 0x800 : point);
        }
    }
    return text;
}

// Code points in the byte form that TakeCodePoints reads back, for the seeds.
inline std::string CodePointBytes(const std::u32string& text) {
    std::string bytes;
    for (const char32_t c : text) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x7080) {
            bytes += static_cast<char>(0x80 + ((c - 0x80) >> 8));
            bytes += static_cast<char>((c - 0x80) & 0xFF);
        } else {
            bytes += '\xF0';
            bytes += static_cast<char>(c >> 16);
            bytes += static_cast<char>(c >> 8 & 0xFF);
            bytes += static_cast<char>(c & 0xFF);
        }
    }
    return bytes;
}

inline void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

inline std::string Utf8Of(const std::u32string& text) {
    std::string out;
    for (const char32_t point : text) {
        AppendUtf8(out, point);
    }
    return out;
}

// Text as code points, one per byte: the characters of ASCII text as they are.
inline std::u32string CodePointsOf(const std::string& ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

// Hex digits of `value`, at least `width` of them.
inline std::string Hex(std::uint32_t value, int width) {
    static const char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    if (digits.size() < static_cast<std::size_t>(width)) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

// Choices from the input, a bit at a time, so that one byte decides eight of them.
class Choices {
public:
    explicit Choices(InputReader& input) : m_input(input) {}

    bool Bit() {
        if (m_left == 0) {
            m_bits = m_input.Byte();
            m_left = 8;
        }
        --m_left;
        const bool bit = (m_bits & 1) != 0;
        m_bits = static_cast<std::uint8_t>(m_bits >> 1);
        return bit;
    }

    std::uint8_t Byte() { return m_input.Byte(); }

private:
    InputReader& m_input;
    std::uint8_t m_bits = 0;
    int m_left = 0;
};

}  // namespace fuzz
