#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace audio {

// One MPEG audio frame header, as its four bytes give it: the one reading of frame headers, for
// telling MP3 data by its bytes and for walking its frames to move their gains.
struct MpegFrameHeader {
    int Layer = 0;             // 1, 2 or 3
    int Version = 0;           // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
    bool Mpeg1 = false;        // MPEG-1; else MPEG-2 or MPEG-2.5, whose Layer III frames hold half
    bool HasCrc = false;       // a CRC-16 follows the header
    int SampleRate = 0;        // in Hz
    int Channels = 0;          // 1 or 2
    int BitrateKbps = 0;       // free-format frames, which give none, are not taken
    std::uint32_t Length = 0;  // of the whole frame, header and padding included
    // Of Layer III frames only, 0 for the other layers:
    std::size_t SideInfo = 0;  // bytes of side information after the header (and CRC)
    int Granules = 0;          // 2 for MPEG-1, 1 for the lower sample rates
};

// The header whose four bytes start at `bytes`, or none when they are no valid header.
std::optional<MpegFrameHeader> ParseFrameHeader(const unsigned char* bytes);

// The bit rates in kbit/s that a Layer III frame at `sampleRate` may have, lowest first; none for
// a sample rate MPEG audio does not have.
std::span<const int> Layer3Bitrates(int sampleRate);

}  // namespace audio
