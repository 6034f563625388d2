#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace id3 {

// The characters of an ID3v2 text frame's text, stored in the encoding its first byte names, up
// to the first NUL character (the standard's terminator, which in ID3v2.4 also parts a frame's
// values: the first value is the text). Answers none for an encoding that the given major version
// does not define as UTF-16 or UTF-8; such text is kept as the bytes it is stored as.
std::optional<std::u32string> DecodeFrameText(std::uint8_t version, std::uint8_t encoding,
                                              std::string_view bytes);

// The first `width` characters of `text`, padded with spaces to `width` characters, as UTF-8.
std::string FirstCharacters(const std::u32string& text, std::size_t width);

// `text` as UTF-8.
std::string Utf8FromCharacters(const std::u32string& text);

}  // namespace id3
