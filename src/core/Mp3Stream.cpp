#include "core/Mp3Stream.h"

#include <array>
#include <exception>
#include <string>

namespace core {

namespace {

// How many frames must chain before a file counts as MP3 data: one sync word in other data is
// common enough, four headers each at the end of the frame before are not.
constexpr int kFramesChecked = 4;

// Zero bytes that some taggers leave after an ID3v2 tag, beyond the size it declares, are
// skipped up to this many.
constexpr std::size_t kLongestPadding = 4096;

constexpr std::uint64_t kID3v1Size = 128;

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

// The length of an ID3v2 tag at the start of `file`, header and footer included; 0 when there
// is none. Its size is stored in four bytes of seven bits each (the ID3v2.3 standard's
// sync-safe integer).
std::uint64_t ID3v2Length(id3::ByteSource& file) {
    unsigned char header[10] = {};
    if (file.ReadAt(0, reinterpret_cast<char*>(header), sizeof header) != sizeof header) {
        return 0;
    }
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF ||
        header[4] == 0xFF) {
        return 0;
    }
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[i] & 0x80) {
            return 0;  // Not a sync-safe size, so not a tag header.
        }
        size = (size << 7) | header[i];
    }
    const bool footer = (header[5] & 0x10) != 0;
    return sizeof header + size + (footer ? 10 : 0);
}

// Where the first frame may start: after the tag and any zero padding that follows it.
std::uint64_t FirstFrameOffset(id3::ByteSource& file, std::uint64_t tagLength) {
    if (tagLength == 0) {
        return 0;
    }
    std::string block(kLongestPadding, '\0');
    const std::size_t read = file.ReadAt(tagLength, block.data(), block.size());
    const std::size_t first = block.find_first_not_of('\0');
    return tagLength + (first == std::string::npos || first >= read ? read : first);
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.Layer == b.Layer && a.Mpeg1 == b.Mpeg1 && a.SampleRate == b.SampleRate;
}

// True when the bytes at `offset` are the "TAG" of an ID3v1 tag that ends the file.
bool ID3v1At(id3::ByteSource& file, std::uint64_t offset, std::uint64_t length) {
    if (length < kID3v1Size || offset != length - kID3v1Size) {
        return false;
    }
    char marker[3] = {};
    return file.ReadAt(offset, marker, sizeof marker) == sizeof marker &&
           std::string(marker, sizeof marker) == "TAG";
}

std::optional<MpegFrameHeader> HeaderAt(id3::ByteSource& file, std::uint64_t offset) {
    unsigned char bytes[4] = {};
    if (file.ReadAt(offset, reinterpret_cast<char*>(bytes), sizeof bytes) != sizeof bytes) {
        return std::nullopt;
    }
    return ParseFrameHeader(bytes);
}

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
    header.Mpeg1 = version == 3;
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
    return header;
}

std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file) {
    try {
        const std::uint64_t length = file.Length();
        std::uint64_t offset = FirstFrameOffset(file, ID3v2Length(file));
        const std::optional<MpegFrameHeader> first = HeaderAt(file, offset);
        if (!first || first->Layer != 3) {
            return std::nullopt;
        }
        for (int chained = 0; chained < kFramesChecked; ++chained) {
            // A short file whose frames end at its end, or at its ID3v1 tag, is whole.
            if (chained > 0 && (offset == length || ID3v1At(file, offset, length))) {
                break;
            }
            const std::optional<MpegFrameHeader> header = HeaderAt(file, offset);
            if (!header || !SameStream(*header, *first) || offset + header->Length > length) {
                return std::nullopt;
            }
            offset += header->Length;
        }
        return host::StreamFormat{.SampleRate = first->SampleRate,
                                  .Channels = first->Channels,
                                  .BitrateKbps = first->BitrateKbps};
    } catch (const std::exception&) {
        return std::nullopt;  // A file that cannot be read is not taken for MP3 data.
    }
}

}  // namespace core
