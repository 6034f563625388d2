#pragma once

#include <cstdint>

namespace id3 {

// The length of the ID3v2 tag whose ten header bytes start at `header` (header, body and any
// footer), which the MPEG frames follow; 0 when they are no tag header. Its size is stored in four
// bytes of seven bits each (the standard's sync-safe integer).
std::uint64_t ID3v2TagLength(const unsigned char* header);

}  // namespace id3
