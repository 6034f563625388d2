#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace id3 {

// The two ways the ID3v2 standards keep a tag from holding what an MPEG player could take for the
// start of a frame (0xFF followed by a byte of three top bits set).

// The number in four bytes of seven bits each, the first the highest (a "sync-safe" integer, below
// 2^28); none when a byte has its top bit set, which no sync-safe number has.
std::optional<std::uint32_t> SyncSafeValue(std::string_view fourBytes);

// `data` with unsynchronisation undone: the 0x00 put after each 0xFF is taken out again.
std::string Resynchronised(std::string_view data);

}  // namespace id3
