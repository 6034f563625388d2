#include "audio/MpegFrame.h"

#include <algorithm>
#include <array>

namespace audio {

namespace {

// Kilobits per second by bitrate index 1..14: index 0 is free format, 15 is not allowed.
constexpr std::array<std::array<int, 14>, 5> kBitrates = {{
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 Layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 Layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 Layer III
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 Layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 Layers II, III
}};

// Hz by sample rate index 0..2, for MPEG-1, MPEG-2 and MPEG-2.5.
constexpr std::array<std::array<int, 3>, 3> kSampleRates = {{
    {44100, 48000, 32000},
    {22050, 24000, 16000},
    {11025, 12000, 8000},
}};

}  // namespace

std::optional<MpegFrameHeader> ParseFrameHeader(const unsigned char* bytes) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int version = (bytes[1] >> 3) & 0x03;    // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int layerBits = (bytes[1] >> 1) & 0x03;  // 1 Layer III, 2 Layer II, 3 Layer I
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 0x03;
    const bool padded = (bytes[2] & 0x02) != 0;
    const int emphasis = bytes[3] & 0x03;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3 || emphasis == 2) {
        return std::nullopt;
    }
    MpegFrameHeader header;
    header.Layer = 4 - layerBits;
    header.Version = version == 3 ? 10 : version == 2 ? 20 : 25;
    header.Mpeg1 = version == 3;
    header.HasCrc = (bytes[1] & 1) == 0;
    header.SampleRate = kSampleRates[version == 3 ? 0 : (version == 2 ? 1 : 2)][rateIndex];
    header.Channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    const std::size_t table = header.Mpeg1 ? header.Layer - 1 : (header.Layer == 1 ? 3 : 4);
    header.BitrateKbps = kBitrates[table][bitrateIndex - 1];
    const std::uint32_t bitsPerSecond = static_cast<std::uint32_t>(header.BitrateKbps) * 1000;
    const auto rate = static_cast<std::uint32_t>(header.SampleRate);
    if (header.Layer == 1) {
        header.Length = (12 * bitsPerSecond / rate + (padded ? 1 : 0)) * 4;
    } else {
        // A Layer III frame of MPEG-2 and MPEG-2.5 holds 576 samples, half those of MPEG-1.
        const std::uint32_t factor = header.Layer == 3 && !header.Mpeg1 ? 72 : 144;
        header.Length = factor * bitsPerSecond / rate + (padded ? 1 : 0);
    }
    if (header.Layer == 3) {
        // The shortest Layer III frame, 24 bytes at 8 kbit/s and 24 kHz, still has room for the
        // header, a CRC and the 17 bytes of its side information.
        header.SideInfo =
            header.Mpeg1 ? (header.Channels == 1 ? 17 : 32) : (header.Channels == 1 ? 9 : 17);
        header.Granules = header.Mpeg1 ? 2 : 1;
    }
    return header;
}

std::span<const int> Layer3Bitrates(int sampleRate) {
    for (std::size_t row = 0; row < kSampleRates.size(); ++row) {
        if (std::find(kSampleRates[row].begin(), kSampleRates[row].end(), sampleRate) !=
            kSampleRates[row].end()) {
            return row == 0 ? kBitrates[2] : kBitrates[4];
        }
    }
    return {};
}

}  // namespace audio
