#include "id3/FrameText.h"

#include "id3/Utf8.h"

namespace id3 {
namespace {

// The encoding bytes of the ID3v2 standards: 0 is ISO-8859-1, which the reader keeps as bytes.
constexpr std::uint8_t kUtf16WithMark = 1;   // ID3v2.2 ("Unicode"), ID3v2.3 and ID3v2.4
constexpr std::uint8_t kUtf16BigEndian = 2;  // ID3v2.4 only
constexpr std::uint8_t kUtf8 = 3;            // ID3v2.4 only

// What stands for a code unit or byte that encodes no character: a lone surrogate, a broken UTF-8
// sequence. The reader never hands such text on, so every name it gives is whole characters.
constexpr char32_t kReplacement = 0xFFFD;
// The byte-order mark, which some programs also put before UTF-16BE and UTF-8 text.
constexpr char32_t kByteOrderMark = 0xFEFF;

enum class ByteOrder { kLittle, kBig };

// The byte order of UTF-16 text in encoding 1, which should start with its byte-order mark.
// Without one, the first character tells: a Latin letter has one zero byte, on the side of its
// order. Failing that, little-endian, the order of the programs that leave the mark out.
ByteOrder OrderOfMarkedText(std::string_view bytes) {
    if (bytes.size() < 2) {
        return ByteOrder::kLittle;
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (first == 0xFE && second == 0xFF) {
        return ByteOrder::kBig;
    }
    if (first == 0xFF && second == 0xFE) {
        return ByteOrder::kLittle;
    }
    return first == 0 && second != 0 ? ByteOrder::kBig : ByteOrder::kLittle;
}

// UTF-16 text up to its first NUL character. A lone odd byte at the end is no code unit and is
// dropped; a surrogate without its partner becomes the replacement character.
std::u32string DecodeUtf16(std::string_view bytes, ByteOrder order) {
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(order == ByteOrder::kBig ? (a << 8 | b) : (b << 8 | a));
    };
    const std::size_t units = bytes.size() / 2;
    std::u32string text;
    for (std::size_t u = 0; u < units; ++u) {
        const char16_t unit = unitAt(2 * u);
        if (unit == 0) {
            break;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && u + 1 < units) {
            const char16_t low = unitAt(2 * (u + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++u;
                continue;
            }
        }
        text += unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : static_cast<char32_t>(unit);
    }
    return text;
}

// UTF-8 text up to its first NUL byte. Each byte that begins no well-formed character becomes the
// replacement character, so a cut sequence never joins the bytes after it.
std::u32string DecodeUtf8(std::string_view bytes) {
    const std::string text(bytes.substr(0, bytes.find('\0')));
    std::u32string characters;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = Utf8CharacterLength(text, at);
        if (length == 0) {
            characters += kReplacement;
            ++at;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[at]);
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        }
        characters += cp;
        at += length;
    }
    return characters;
}

}  // namespace

std::optional<std::u32string> DecodeFrameText(std::uint8_t version, std::uint8_t encoding,
                                              std::string_view bytes) {
    std::u32string text;
    if (encoding == kUtf16WithMark) {
        text = DecodeUtf16(bytes, OrderOfMarkedText(bytes));
    } else if (version >= 4 && encoding == kUtf16BigEndian) {
        text = DecodeUtf16(bytes, ByteOrder::kBig);
    } else if (version >= 4 && encoding == kUtf8) {
        text = DecodeUtf8(bytes);
    } else {
        return std::nullopt;
    }
    // The mark orders the bytes; it is no part of the name.
    if (!text.empty() && text.front() == kByteOrderMark) {
        text.erase(0, 1);
    }
    return text;
}

std::string FirstCharacters(const std::u32string& text, std::size_t width) {
    std::u32string fitted = text.substr(0, width);
    fitted.resize(width, U' ');
    return Utf8FromCharacters(fitted);
}

std::string Utf8FromCharacters(const std::u32string& text) {
    std::string out;
    for (const char32_t cp : text) {
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace id3
