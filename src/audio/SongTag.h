#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The ID3v2.3 tag that a converted file starts with, written so that the tool's own narrow reader
// names the file after it: single-byte text frames small enough that the last byte of a frame's
// size says the whole size.
namespace audio {

// The longest text a frame carries: with the text-encoding byte the frame's size stays at or under
// 255, the most that the last size byte alone can hold.
inline constexpr std::size_t kSongTagTextLimit = 254;

// `text` (UTF-8, as the decoders give tags) in single-byte ISO-8859-1: a character beyond it, or
// a byte that is not UTF-8, becomes '?', control characters are dropped, spaces at either end are
// trimmed, and the text is cut to kSongTagTextLimit bytes. A text with no character of its own
// left (only '?' and spaces) comes back empty, so that a name nobody could read is not written.
std::string Latin1Text(std::string_view text);

// An ID3v2.3 tag with a TIT2 frame for `title` and a TPE1 frame for `artist`, each left out when
// its text is empty; empty when both are. The texts are taken as they are (see Latin1Text).
std::string BuildSongTag(std::string_view artist, std::string_view title);

}  // namespace audio
