// The lossless gain shift over any stream. Besides never failing, it keeps these properties:
// - a stream it shifts keeps its length, and every byte that changed lies in a Layer III frame
//   of which only the global gains moved, each by exactly the steps asked for (held at 0 and 255),
//   and the CRC of a protected frame, which is then right for the new side information;
// - a clean stream (an ID3v2 tag or none, then frames of one stream chained to the end or to an
//   ID3v1 tag) has every audio frame shifted, its info frame and its ID3v1 tag left as they were;
// - where no gain was held at a limit and decoders agree on what the frames hold (DecodersAgree),
//   the clean stream decodes (with libmpg123, to float samples, which are not clipped) to the
//   original's samples times 2^(steps / 4), the factor that a step of the global gain means.
// The gain fields and the CRC are read here from the MPEG audio standard's side information
// layout, not through the shift's own functions.
//
// Input: the steps, one signed byte, then the stream's bytes.

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "audio/GainShift.h"
#include "audio/MpegFrame.h"

namespace {

using audio::MpegFrameHeader;

// A frame's header and side information lie within its first 4 + 2 + 32 bytes.
constexpr std::size_t kLongestSideEnd = 38;

int Bits(const std::string& bytes, std::size_t bit, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++bit) {
        const auto byte = static_cast<unsigned char>(bytes[bit / 8]);
        value = value << 1 | ((byte >> (7 - bit % 8)) & 1);
    }
    return value;
}

std::size_t SideStart(const MpegFrameHeader& header) {
    return header.HasCrc ? 6 : 4;
}

// The bit offsets, from the frame's start, of each granule's and channel's block of side
// information. They follow main_data_begin, the private bits and (MPEG-1) scfsi; each holds
// part2_3_length (12 bits), big_values (9), global_gain (8), scalefac_compress (4 in MPEG-1, 9 at
// the lower sample rates), window_switching_flag (1), and more, 59 bits in all in MPEG-1 and 63 at
// the lower rates, which have no preflag.
std::vector<std::size_t> BlockBits(const MpegFrameHeader& header) {
    const bool mono = header.Channels == 1;
    const std::size_t lead =
        header.Mpeg1 ? 9 + (mono ? 5 : 3) + 4 * (mono ? 1 : 2) : 8 + (mono ? 1 : 2);
    const std::size_t block = header.Mpeg1 ? 59 : 63;
    const int granules = header.Mpeg1 ? 2 : 1;
    std::vector<std::size_t> bits;
    for (int i = 0; i < granules * header.Channels; ++i) {
        bits.push_back(8 * SideStart(header) + lead + static_cast<std::size_t>(i) * block);
    }
    return bits;
}

constexpr std::size_t kGainInBlock = 21;

std::vector<std::size_t> GainBits(const MpegFrameHeader& header) {
    std::vector<std::size_t> bits = BlockBits(header);
    for (std::size_t& bit : bits) {
        bit += kGainInBlock;
    }
    return bits;
}

// The CRC-16 (polynomial 0x8005, starting from all ones) of header bytes 2 and 3 and the side
// information.
int Crc(const std::string& frame, const MpegFrameHeader& header) {
    unsigned crc = 0xFFFF;
    std::string covered = frame.substr(2, 2) + frame.substr(SideStart(header), header.SideInfo);
    for (const char c : covered) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 15) ^ (static_cast<unsigned char>(c) >> bit)) & 1;
            crc = (crc << 1) & 0xFFFF;
            crc ^= top ? 0x8005 : 0;
        }
    }
    return static_cast<int>(crc);
}

std::optional<MpegFrameHeader> Layer3At(const std::string& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) {
        return std::nullopt;
    }
    auto header =
        audio::ParseFrameHeader(reinterpret_cast<const unsigned char*>(bytes.data() + offset));
    if (!header || header->Layer != 3 || offset + header->Length > bytes.size()) {
        return std::nullopt;
    }
    return header;
}

struct Shifted {
    bool matches = false;
    int clamped = 0;
};

// Whether `after` is `before` with the frame's global gains moved by `steps`, its CRC renewed,
// and nothing else changed.
Shifted IsShifted(const std::string& before, const std::string& after,
                  const MpegFrameHeader& header, int steps) {
    Shifted shifted;
    const std::vector<std::size_t> gains = GainBits(header);
    for (std::size_t bit = 0; bit < 8 * before.size(); ++bit) {
        const bool crcBit = header.HasCrc && bit >= 32 && bit < 48;
        const bool gainBit = std::any_of(gains.begin(), gains.end(), [bit](std::size_t at) {
            return bit >= at && bit < at + 8;
        });
        if (!crcBit && !gainBit && Bits(before, bit, 1) != Bits(after, bit, 1)) {
            return shifted;
        }
    }
    for (const std::size_t at : gains) {
        const int wanted = Bits(before, at, 8) + steps;
        const int gain = std::clamp(wanted, 0, 255);
        shifted.clamped += gain != wanted;
        if (Bits(after, at, 8) != gain) {
            return shifted;
        }
    }
    if (header.HasCrc && Bits(after, 32, 16) != Crc(after, header)) {
        return shifted;
    }
    shifted.matches = true;
    return shifted;
}

struct Tally {
    std::size_t frames = 0;
    std::size_t clamped = 0;
};

// Every byte that differs is explained by a frame before it whose gains alone were shifted; the
// frames found so never overlap. Answers how many there were and how many of their gains were
// held at a limit.
Tally CheckOnlyGainsMoved(const std::string& in, const std::string& out, int steps) {
    FUZZ_CHECK(out.size() == in.size());
    Tally total;
    std::size_t free = 0;  // where the last frame found ends
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] == out[i]) {
            ++i;
            continue;
        }
        bool found = false;
        for (std::size_t p = i + 1;
             p-- > std::max(free, i >= kLongestSideEnd ? i - kLongestSideEnd : 0);) {
            const std::optional<MpegFrameHeader> header = Layer3At(in, p);
            if (!header || p + header->Length <= i) {
                continue;
            }
            const Shifted frame = IsShifted(in.substr(p, header->Length),
                                            out.substr(p, header->Length), *header, steps);
            if (frame.matches) {
                ++total.frames;
                total.clamped += static_cast<std::size_t>(frame.clamped);
                free = i = p + header->Length;
                found = true;
                break;
            }
        }
        FUZZ_CHECK(found);
    }
    return total;
}

bool IsInfoFrame(const std::string& frame, const MpegFrameHeader& header) {
    const std::size_t tag = SideStart(header) + header.SideInfo;
    return frame.compare(tag, 4, "Xing") == 0 || frame.compare(tag, 4, "Info") == 0 ||
           (frame.size() >= 40 && frame.compare(36, 4, "VBRI") == 0);
}

// The frames of a clean stream: after an ID3v2 tag of the length its header gives, Layer III
// frames of one version, rate and channel count, each starting where the one before ends, two or
// more of them, the last one ending at the end of the stream or where an ID3v1 tag fills the last
// 128 bytes. None for any other stream.
struct Frame {
    std::size_t offset;
    MpegFrameHeader header;
};
std::optional<std::vector<Frame>> CleanFrames(const std::string& stream, bool& endsWithID3v1) {
    // A tag header: "ID3", a version other than 0xFF, flags, and a size of four 7-bit bytes, to
    // which a footer adds 10 where the flags say so.
    std::size_t at = 0;
    if (stream.size() >= 10 && stream.compare(0, 3, "ID3") == 0) {
        const auto byte = [&stream](std::size_t i) {
            return static_cast<unsigned char>(stream[i]);
        };
        if (byte(3) == 0xFF || byte(4) == 0xFF) {
            return std::nullopt;
        }
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            if ((byte(i) & 0x80) != 0) {
                return std::nullopt;
            }
            size = size * 128 + byte(i);
        }
        at = 10 + size + ((byte(5) & 0x10) != 0 ? 10 : 0);
    }
    std::vector<Frame> frames;
    while (at < stream.size()) {
        endsWithID3v1 = frames.size() >= 1 && stream.size() >= 128 && at == stream.size() - 128 &&
                        stream.compare(at, 3, "TAG") == 0;
        if (endsWithID3v1) {
            break;
        }
        const std::optional<MpegFrameHeader> header = Layer3At(stream, at);
        if (!header || (!frames.empty() && (header->Version != frames[0].header.Version ||
                                            header->SampleRate != frames[0].header.SampleRate ||
                                            header->Channels != frames[0].header.Channels))) {
            return std::nullopt;
        }
        frames.push_back({at, *header});
        at += header->Length;
    }
    if (frames.size() < 2 || (at != stream.size() && !endsWithID3v1)) {
        return std::nullopt;
    }
    return frames;
}

// The samples libmpg123 decodes `stream` to, as 32-bit floats; none when it decodes nothing.
std::optional<std::vector<float>> Decoded(const std::string& stream) {
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        return std::nullopt;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
    std::vector<float> samples;
    if (mpg123_open_feed(handle) == MPG123_OK &&
        mpg123_feed(handle, reinterpret_cast<const unsigned char*>(stream.data()), stream.size()) ==
            MPG123_OK) {
        unsigned char buffer[16384];
        int status = MPG123_OK;
        do {
            std::size_t done = 0;
            status = mpg123_read(handle, buffer, sizeof buffer, &done);
            const std::size_t start = samples.size();
            const std::size_t count = done / sizeof(float);
            if (count > 0) {
                samples.resize(start + count);
                std::memcpy(samples.data() + start, buffer, count * sizeof(float));
            }
        } while (status == MPG123_OK || status == MPG123_NEW_FORMAT);
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    const bool known = mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK;
    mpg123_delete(handle);
    // The build's libmpg123 must give floats of 32 bits, or the samples above mean nothing.
    FUZZ_CHECK(!known || encoding == MPG123_ENC_FLOAT_32);
    if (samples.empty()) {
        return std::nullopt;
    }
    return samples;
}

// Whether decoders agree on what the frames hold: an info frame whose side information is all
// zeros, as encoders write it (libmpg123 decodes any other as audio, where FFmpeg and the shift
// take it for the tag), and audio frames whose side information keeps the standard's limits
// (big_values at most 288, a block type where the window is switched) and whose main data lies
// after the last frame's and before their own end. Where a frame breaks them decoders give up on it
// in their own ways: some read its side information, gains and all, as main data, and libmpg123
// decodes main data that two frames share otherwise than FFmpeg does.
bool DecodersAgree(const std::string& in, const std::vector<Frame>& frames, bool info) {
    // Positions in the main data of all audio frames one after another: where this frame's own
    // begins, and where the last frame's granules ended.
    std::size_t start = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const MpegFrameHeader& header = frames[i].header;
        const std::string frame = in.substr(frames[i].offset, header.Length);
        const std::size_t side = 8 * SideStart(header);
        const std::size_t mainData = header.Length - SideStart(header) - header.SideInfo;
        if (i == 0 && info) {
            if (frame.find_first_not_of('\0', SideStart(header)) <
                SideStart(header) + header.SideInfo) {
                return false;
            }
            continue;
        }
        std::size_t bits = 0;
        const std::size_t switchedAt = header.Mpeg1 ? 33 : 38;
        for (const std::size_t block : BlockBits(header)) {
            bits += static_cast<std::size_t>(Bits(frame, block, 12));
            if (Bits(frame, block + 12, 9) > 288 || (Bits(frame, block + switchedAt, 1) == 1 &&
                                                     Bits(frame, block + switchedAt + 1, 2) == 0)) {
                return false;
            }
        }
        const auto back = static_cast<std::size_t>(Bits(frame, side, header.Mpeg1 ? 9 : 8));
        if (back > start || start - back < used || bits > 8 * (back + mainData)) {
            return false;
        }
        used = start - back + (bits + 7) / 8;
        start += mainData;
    }
    return true;
}

// Decodes both streams and checks that the shifted one's samples are the original's times the
// gain. Streams whose protected frames carry a wrong CRC in the original are passed over: the
// shift makes their CRC right, and a decoder may treat the two differently.
void CheckDecodedGain(const std::string& in, const std::string& out,
                      const std::vector<Frame>& frames, bool info, int steps) {
    if (!DecodersAgree(in, frames, info)) {
        return;
    }
    for (const Frame& frame : frames) {
        const std::string bytes = in.substr(frame.offset, frame.header.Length);
        if (frame.header.HasCrc && Bits(bytes, 32, 16) != Crc(bytes, frame.header)) {
            return;
        }
    }
    const std::optional<std::vector<float>> before = Decoded(in);
    const std::optional<std::vector<float>> after = Decoded(out);
    FUZZ_CHECK(before.has_value() == after.has_value());
    if (!before) {
        return;
    }
    FUZZ_CHECK(before->size() == after->size());
    const double factor = std::pow(2.0, steps / 4.0);
    double peak = 0;
    double error = 0;
    for (std::size_t i = 0; i < before->size(); ++i) {
        const double expected = factor * (*before)[i];
        if (!std::isfinite(expected) || !std::isfinite((*after)[i])) {
            return;  // out of the range of the decoder's floats, in one stream or both
        }
        peak = std::max(peak, std::abs(expected));
        error = std::max(error, std::abs((*after)[i] - expected));
    }
    FUZZ_CHECK(error <= 1e-3 * peak + 1e-20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int steps = static_cast<std::int8_t>(data[0]);
    const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream source(in);
    std::ostringstream target;
    double reported = 0;
    const auto progress = [&reported](double done) {
        FUZZ_CHECK(done >= reported && done <= 1);
        reported = done;
    };
    std::string reason;
    const std::optional<audio::ShiftOutcome> outcome =
        audio::ShiftStreamGains(source, target, steps, in.size(), progress, nullptr, reason);
    if (!outcome) {
        // Nothing can fail to be read or written in memory.
        FUZZ_CHECK(reason == "it holds no MPEG Layer III audio");
        return 0;
    }
    const std::string out = target.str();
    const Tally moved = CheckOnlyGainsMoved(in, out, steps);
    FUZZ_CHECK(moved.frames <= outcome->AudioFrames);
    FUZZ_CHECK(moved.clamped <= outcome->ClampedGains);

    bool endsWithID3v1 = false;
    const std::optional<std::vector<Frame>> frames = CleanFrames(in, endsWithID3v1);
    if (!frames) {
        return 0;
    }
    const bool info = IsInfoFrame(in.substr(frames->front().offset, frames->front().header.Length),
                                  frames->front().header);
    FUZZ_CHECK(outcome->InfoFrameKept == info);
    FUZZ_CHECK(outcome->AudioFrames == frames->size() - (info ? 1 : 0));
    int clamped = 0;
    for (std::size_t i = info ? 1 : 0; i < frames->size(); ++i) {
        const Frame& frame = (*frames)[i];
        const Shifted shifted =
            IsShifted(in.substr(frame.offset, frame.header.Length),
                      out.substr(frame.offset, frame.header.Length), frame.header, steps);
        FUZZ_CHECK(shifted.matches);
        clamped += shifted.clamped;
    }
    FUZZ_CHECK(outcome->ClampedGains == static_cast<std::size_t>(clamped));
    const std::size_t audioStart = frames->front().offset;
    FUZZ_CHECK(out.compare(0, audioStart, in, 0, audioStart) == 0);
    if (info) {
        FUZZ_CHECK(out.compare(audioStart, frames->front().header.Length, in, audioStart,
                               frames->front().header.Length) == 0);
    }
    if (endsWithID3v1) {
        FUZZ_CHECK(out.compare(in.size() - 128, 128, in, in.size() - 128, 128) == 0);
    }
    if (clamped == 0) {
        CheckDecodedGain(in, out, *frames, info, steps);
    }
    return 0;
}
