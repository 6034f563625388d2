#pragma once

#include <cstdint>
#include <optional>

#include "host/AudioConverter.h"
#include "id3/ByteSource.h"

namespace core {

// One MPEG audio frame header, as its four bytes give it.
struct MpegFrameHeader {
    int Layer = 0;             // 1, 2 or 3
    bool Mpeg1 = false;        // MPEG-1; else MPEG-2 or MPEG-2.5, whose Layer III frames hold half
    int SampleRate = 0;        // in Hz
    int Channels = 0;          // 1 or 2
    int BitrateKbps = 0;       // free-format frames, which give none, are not taken
    std::uint32_t Length = 0;  // of the whole frame, header and padding included
};

// The header whose four bytes start at `bytes`, or none when they are no valid header.
std::optional<MpegFrameHeader> ParseFrameHeader(const unsigned char* bytes);

// The form of the MP3 data in `file` when it is MP3 data: an ID3v2 tag at its start or none, then
// MPEG Layer III frames whose headers chain by their lengths, the first few of them checked, so a
// file is told by its bytes and never by its name. None for any other file, and for one that
// cannot be read.
std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file);

}  // namespace core
