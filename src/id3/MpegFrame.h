#pragma once

#include <cstdint>
#include <optional>

namespace id3 {

// One MPEG audio frame header, as its four bytes give it: the one reading of frame headers, for
// telling MP3 data by its bytes and for walking its frames.
struct MpegFrameHeader {
    int Layer = 0;             // 1, 2 or 3
    int Version = 0;           // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
    bool Mpeg1 = false;        // MPEG-1; else MPEG-2 or MPEG-2.5, whose Layer III frames hold half
    bool HasCrc = false;       // a CRC-16 follows the header
    int SampleRate = 0;        // in Hz
    int Channels = 0;          // 1 or 2
    int BitrateKbps = 0;       // free-format frames, which give none, are not taken
    std::uint32_t Length = 0;  // of the whole frame, header and padding included
};

// The header whose four bytes start at `bytes`, or none when they are no valid header.
std::optional<MpegFrameHeader> ParseFrameHeader(const unsigned char* bytes);

// The length of the ID3v2 tag whose ten header bytes start at `header` (header, body and any
// footer), which the MPEG frames follow; 0 when they are no tag header. Its size is stored in four
// bytes of seven bits each (the standard's sync-safe integer).
std::uint64_t ID3v2TagLength(const unsigned char* header);

}  // namespace id3
