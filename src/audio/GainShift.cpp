#include "audio/GainShift.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "id3/ID3v2TagLength.h"

namespace audio {
namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kCrcBytes = 2;
constexpr std::size_t kID3v1Bytes = 128;

// Each granule and channel has one block of side information; the global gain starts 21 bits
// into it, after part2_3_length (12 bits) and big_values (9 bits).
constexpr std::size_t kGainOffsetInBlock = 21;
// MPEG-1 blocks: 12 + 9 + 8 + 4 + 1 + 22 + 3 bits; the lower rates have a 9-bit
// scalefac_compress and no preflag: 12 + 9 + 8 + 9 + 1 + 22 + 2 bits.
constexpr std::size_t kMpeg1BlockBits = 59;
constexpr std::size_t kLowRateBlockBits = 63;

std::size_t AudioDataStart(const MpegFrameHeader& header) {
    return kHeaderBytes + (header.HasCrc ? kCrcBytes : 0);
}

// The bit position, counted from the start of the side information, of one global gain. Before
// the blocks come main_data_begin and the private bits (9 and 5 or 3 in MPEG-1, 8 and 1 or 2 at
// the lower rates) and, in MPEG-1 only, four scfsi bits a channel.
std::size_t GainBit(const MpegFrameHeader& header, int granule, int channel) {
    const bool mono = header.Channels == 1;
    std::size_t lead = 0;
    std::size_t block = 0;
    if (header.Mpeg1) {
        lead = 9 + (mono ? 5 : 3) + 4 * static_cast<std::size_t>(header.Channels);
        block = kMpeg1BlockBits;
    } else {
        lead = 8 + (mono ? 1 : 2);
        block = kLowRateBlockBits;
    }
    const auto index = static_cast<std::size_t>(granule * header.Channels + channel);
    return lead + index * block + kGainOffsetInBlock;
}

int ReadByteAtBit(const unsigned char* bytes, std::size_t bit) {
    const std::size_t at = bit / 8;
    const unsigned shift = bit % 8;
    const unsigned pair = (static_cast<unsigned>(bytes[at]) << 8) | bytes[at + 1];
    return static_cast<int>((pair >> (8 - shift)) & 0xFF);
}

void WriteByteAtBit(unsigned char* bytes, std::size_t bit, int value) {
    const std::size_t at = bit / 8;
    const unsigned shift = bit % 8;
    unsigned pair = (static_cast<unsigned>(bytes[at]) << 8) | bytes[at + 1];
    const unsigned mask = 0xFFu << (8 - shift);
    pair = (pair & ~mask) | ((static_cast<unsigned>(value) << (8 - shift)) & mask);
    bytes[at] = static_cast<unsigned char>(pair >> 8);
    bytes[at + 1] = static_cast<unsigned char>(pair & 0xFF);
}

// Reads the stream into a window of a few frames, so that a frame and the header after it can be
// looked at together without holding the whole file.
class Window {
public:
    explicit Window(std::istream& in) : m_in(in) {}

    // Makes at least `count` bytes from the current position available, as far as the stream
    // has them; answers how many are.
    std::size_t Have(std::size_t count) {
        while (m_bytes.size() - m_start < count && !m_ended) {
            if (m_start > 0) {
                m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<long>(m_start));
                m_start = 0;
            }
            const std::size_t old = m_bytes.size();
            m_bytes.resize(old + kChunk);
            m_in.read(reinterpret_cast<char*>(m_bytes.data() + old), kChunk);
            const auto got = static_cast<std::size_t>(m_in.gcount());
            m_bytes.resize(old + got);
            if (got < kChunk) {
                m_ended = true;
            }
        }
        return std::min(count, m_bytes.size() - m_start);
    }
    unsigned char* At() { return m_bytes.data() + m_start; }
    void Skip(std::size_t count) {
        m_start += count;
        m_consumed += count;
    }
    std::uint64_t Consumed() const { return m_consumed; }
    bool Failed() const { return m_in.bad(); }

private:
    static constexpr std::size_t kChunk = 16384;
    std::istream& m_in;
    std::vector<unsigned char> m_bytes;
    std::size_t m_start = 0;
    std::uint64_t m_consumed = 0;
    bool m_ended = false;
};

// The length of an ID3v2 tag at the window's start (header, body and any footer), or 0.
std::size_t LeadingTagLength(Window& window) {
    constexpr std::size_t kTagHeader = 10;
    if (window.Have(kTagHeader) < kTagHeader) {
        return 0;
    }
    return static_cast<std::size_t>(id3::ID3v2TagLength(window.At()));
}

// The Layer III header at `bytes`, or none when they start no Layer III frame.
std::optional<MpegFrameHeader> Layer3HeaderAt(const unsigned char* bytes) {
    std::optional<MpegFrameHeader> header = ParseFrameHeader(bytes);
    if (header && header->Layer != 3) {
        header.reset();
    }
    return header;
}

// Whether `b` belongs to the same stream as `a`: same version, sample rate and channel mode, so
// that its side information is laid out alike.
bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.Version == b.Version && a.SampleRate == b.SampleRate && a.Channels == b.Channels;
}

}  // namespace

std::uint16_t FrameCrc(const unsigned char* frame, const MpegFrameHeader& header) {
    std::uint16_t crc = 0xFFFF;
    auto feed = [&crc](unsigned char byte) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 15) & 1) != ((byte >> bit) & 1);
            crc = static_cast<std::uint16_t>(crc << 1);
            if (top) {
                crc ^= 0x8005;
            }
        }
    };
    feed(frame[2]);
    feed(frame[3]);
    const unsigned char* side = frame + AudioDataStart(header);
    for (std::size_t i = 0; i < header.SideInfo; ++i) {
        feed(side[i]);
    }
    return crc;
}

bool IsInfoFrame(const unsigned char* frame, const MpegFrameHeader& header) {
    const std::size_t at = AudioDataStart(header) + header.SideInfo;
    if (at + 4 <= header.Length &&
        (std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0)) {
        return true;
    }
    // The other encoders' tag lies at a fixed place, 32 bytes after the header.
    constexpr std::size_t kVbriAt = kHeaderBytes + 32;
    return kVbriAt + 4 <= header.Length && std::memcmp(frame + kVbriAt, "VBRI", 4) == 0;
}

int GlobalGain(const unsigned char* frame, const MpegFrameHeader& header, int granule,
               int channel) {
    return ReadByteAtBit(frame + AudioDataStart(header), GainBit(header, granule, channel));
}

int ShiftGlobalGains(unsigned char* frame, const MpegFrameHeader& header, int steps) {
    unsigned char* side = frame + AudioDataStart(header);
    int clamped = 0;
    for (int granule = 0; granule < header.Granules; ++granule) {
        for (int channel = 0; channel < header.Channels; ++channel) {
            const std::size_t bit = GainBit(header, granule, channel);
            const int wanted = ReadByteAtBit(side, bit) + steps;
            const int gain = std::clamp(wanted, 0, 255);
            clamped += gain != wanted;
            WriteByteAtBit(side, bit, gain);
        }
    }
    if (header.HasCrc) {
        const std::uint16_t crc = FrameCrc(frame, header);
        frame[4] = static_cast<unsigned char>(crc >> 8);
        frame[5] = static_cast<unsigned char>(crc & 0xFF);
    }
    return clamped;
}

std::optional<ShiftOutcome> ShiftStreamGains(std::istream& in, std::ostream& out, int steps,
                                             std::uint64_t totalBytes,
                                             const host::ProgressCallback& progress,
                                             const host::Cancellation* cancel,
                                             std::string& reason) {
    Window window(in);
    ShiftOutcome outcome;
    auto emit = [&](std::size_t count) {
        out.write(reinterpret_cast<const char*>(window.At()), static_cast<long>(count));
        window.Skip(count);
    };

    std::size_t tag = LeadingTagLength(window);
    while (tag > 0) {
        const std::size_t part = window.Have(std::min<std::size_t>(tag, 65536));
        if (part == 0) {
            break;
        }
        emit(part);
        tag -= part;
    }

    // The first frame fixes the stream; a frame is taken as one only when the next frame of the
    // same stream, an ID3v1 tag or the end of the data follows it, so a chance sync word in
    // stray bytes is copied and never changed.
    std::optional<MpegFrameHeader> stream;
    double reported = 0;
    while (window.Have(kHeaderBytes) == kHeaderBytes) {
        if (host::IsCancelled(cancel)) {
            reason = host::kCancelledReason;
            return std::nullopt;
        }
        std::optional<MpegFrameHeader> header = Layer3HeaderAt(window.At());
        if (header && stream && !SameStream(*stream, *header)) {
            header.reset();
        }
        bool taken = false;
        bool tagFollows = false;
        if (header) {
            const std::size_t have = window.Have(header->Length + kHeaderBytes);
            const unsigned char* next = window.At() + header->Length;
            if (have == header->Length) {
                taken = true;
            } else if (have >= header->Length + 3 && std::memcmp(next, "TAG", 3) == 0) {
                taken = tagFollows = stream.has_value();
            } else if (have == header->Length + kHeaderBytes) {
                const std::optional<MpegFrameHeader> following = Layer3HeaderAt(next);
                taken = following && SameStream(*header, *following);
            }
        }
        if (!taken) {
            emit(1);
            continue;
        }
        if (!stream && IsInfoFrame(window.At(), *header)) {
            outcome.InfoFrameKept = true;
        } else {
            outcome.ClampedGains +=
                static_cast<std::size_t>(ShiftGlobalGains(window.At(), *header, steps));
            ++outcome.AudioFrames;
        }
        stream = header;
        emit(header->Length);
        // The ID3v1 tag that ends the stream here is copied whole: text in it may read as a frame
        // of the stream that ends at the end of the file.
        if (tagFollows) {
            emit(window.Have(kID3v1Bytes));
        }
        if (progress && totalBytes > 0) {
            const double done = static_cast<double>(window.Consumed()) / totalBytes;
            if (done - reported >= 0.01) {
                reported = done;
                progress(std::min(done, 1.0));
            }
        }
    }
    // Whatever is left is shorter than a header.
    emit(window.Have(kHeaderBytes));

    if (window.Failed()) {
        reason = "the file could not be read to its end";
        return std::nullopt;
    }
    if (!out) {
        reason = "the new file could not be written";
        return std::nullopt;
    }
    if (outcome.AudioFrames == 0) {
        reason = "it holds no MPEG Layer III audio";
        return std::nullopt;
    }
    return outcome;
}

}  // namespace audio
