#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// What the readers of the text files of Wine and the launchers share, where those spell characters
// in escapes: hex digits, the escape letters of C, and UTF-8 text built from what the escapes
// stand for.
namespace host {

// The value of the hex digit `c`, or -1 when it is none.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The control character that the escape letter `letter` of C stands for, as "\n" a line feed:
// one of a, b, e (escape), f, n, r, t and v; -1 for any other letter.
inline int ControlEscape(char letter) {
    constexpr std::string_view kLetters = "abefnrtv";
    constexpr char kControls[] = {'\a', '\b', '\x1B', '\f', '\n', '\r', '\t', '\v'};
    const std::size_t at = kLetters.find(letter);
    return at == std::string_view::npos ? -1 : kControls[at];
}

// UTF-8 text built from code points, from UTF-16 code units (a surrogate pair makes one code
// point) and from bytes taken as they stand. A code point that UTF-8 cannot say, a lone half
// of a surrogate pair among them, becomes U+FFFD.
class Utf8Text {
public:
    void AddByte(char byte) {
        FlushSurrogate();
        m_text.push_back(byte);
    }

    void AddUnit(std::uint32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushSurrogate();
            m_high = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && m_high != 0) {
            Encode(0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        AddCodePoint(unit);
    }

    void AddCodePoint(std::uint32_t point) {
        FlushSurrogate();
        Encode(point);
    }

    std::string Take() {
        FlushSurrogate();
        return std::move(m_text);
    }

private:
    void FlushSurrogate() {
        if (m_high != 0) {
            m_high = 0;
            Encode(0xFFFD);
        }
    }

    void Encode(std::uint32_t point) {
        if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            point = 0xFFFD;
        }
        if (point < 0x80) {
            m_text.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            m_text.push_back(static_cast<char>(0xC0 | (point >> 6)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            m_text.push_back(static_cast<char>(0xE0 | (point >> 12)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            m_text.push_back(static_cast<char>(0xF0 | (point >> 18)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }

    std::string m_text;
    std::uint32_t m_high = 0;
};

}  // namespace host
