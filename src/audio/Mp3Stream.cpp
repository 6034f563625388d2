#include "audio/Mp3Stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "audio/MpegFrame.h"
#include "id3/ID3v2TagLength.h"

namespace audio {

namespace {

// How many frames must chain before a file counts as MP3 data: one sync word in other data is
// common enough, four headers each at the end of the frame before are not.
constexpr int kFramesChecked = 4;

// How far past its tags and zero bytes a decoder looks for the first frame; junk longer than this
// is no MP3 data to it.
constexpr std::uint64_t kResyncWindow = 65536;

// The probe looks at most this many bytes at a time.
constexpr std::size_t kReadBlock = 4096;
// ... and fills its blocks this many bytes at a time from the file: a walk over the frames of a
// 100 MB file then takes some 1,500 reads of the file rather than one or two per frame.
constexpr std::size_t kFillBlock = 65536;

// A free-format frame of Layer III holds at most 640 kbit/s, 5,761 bytes at 8 kHz.
constexpr std::uint64_t kLongestFreeFrame = 5761;
constexpr std::uint64_t kShortestFrame = 24;

constexpr std::uint64_t kID3v1Size = 128;
constexpr std::uint64_t kApeFooterSize = 32;
constexpr std::uint16_t kWaveFormatMpegLayer3 = 0x55;

// Reads the probe makes: at most kReadBlock bytes each, short at the file's end, served from
// blocks of kFillBlock bytes read from the file. The last few blocks read are kept, so that a walk
// over the frames' headers reads each block of the file once, and the resync's tries at each sync
// word read little beyond the block it scans.
class Reader {
public:
    explicit Reader(id3::ByteSource& file) : m_file(file), m_length(file.Length()) {}

    std::uint64_t Length() const { return m_length; }

    std::string Bytes(std::uint64_t offset, std::size_t count) {
        return std::string(View(offset, count));
    }

    bool Holds(std::uint64_t offset, std::string_view marker) {
        return offset + marker.size() <= m_length && View(offset, marker.size()) == marker;
    }

    // The bytes at `offset`, at most kFillBlock of them and fewer at the file's end, valid until
    // the next call. The walk over the frames asks this twice a frame, so the block it read last
    // is looked at first, and nothing is copied.
    std::string_view View(std::uint64_t offset, std::size_t count) {
        count = std::min(count, kFillBlock);
        if (offset >= m_length) {
            return {};
        }
        for (std::size_t tried = 0; tried < m_blocks.size(); ++tried) {
            const Block& block = m_blocks[(m_last + tried) % m_blocks.size()];
            if (block.Bytes && offset >= block.Start &&
                offset + count <= block.Start + block.Size) {
                m_last = (m_last + tried) % m_blocks.size();
                return {block.Bytes.get() + (offset - block.Start), count};
            }
        }
        m_last = m_next;
        m_next = (m_next + 1) % m_blocks.size();
        Block& block = m_blocks[m_last];
        if (!block.Bytes) {
            // Filled by the read before anything looks at it, so never cleared first.
            block.Bytes = std::make_unique_for_overwrite<char[]>(kFillBlock);
        }
        block.Size = 0;  // a read that throws leaves the block holding nothing
        block.Size = m_file.ReadAt(offset, block.Bytes.get(), kFillBlock);
        block.Start = offset;
        return {block.Bytes.get(), std::min(count, block.Size)};
    }

private:
    struct Block {
        std::unique_ptr<char[]> Bytes;
        std::uint64_t Start = 0;
        std::size_t Size = 0;
    };

    id3::ByteSource& m_file;
    std::uint64_t m_length;
    std::array<Block, 4> m_blocks;
    std::size_t m_next = 0;
    std::size_t m_last = 0;
};

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i) {
        value = value * 256 + static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

const unsigned char* Unsigned(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The four bytes of a frame header, from the first four of `bytes`.
using HeaderBytes = std::array<unsigned char, 4>;

HeaderBytes HeaderBytesOf(std::string_view bytes) {
    HeaderBytes header{};
    std::copy_n(bytes.begin(), header.size(), header.begin());
    return header;
}

// A frame header, free-format ones included: a free-format header gives its length through
// `freeLength`, the length of its frames without padding, once that is known.
std::optional<MpegFrameHeader> HeaderOf(HeaderBytes bytes, std::uint32_t freeLength) {
    const bool free = (bytes[2] >> 4) == 0;
    if (free) {
        // The lowest bit rate stands in for the header's other fields to be read.
        bytes[2] = static_cast<unsigned char>((bytes[2] & 0x0F) | 0x10);
    }
    std::optional<MpegFrameHeader> header = ParseFrameHeader(bytes.data());
    if (header && free) {
        if (freeLength == 0) {
            return std::nullopt;
        }
        const std::uint32_t padding = (bytes[2] & 0x02) != 0 ? (header->Layer == 1 ? 4 : 1) : 0;
        const int perFrame = header->Layer == 3 && !header->Mpeg1 ? 72 : 144;
        header->Length = freeLength + padding;
        header->BitrateKbps = static_cast<int>(
            std::lround(static_cast<double>(freeLength) * header->SampleRate / perFrame / 1000));
    }
    return header;
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.Layer == b.Layer && a.Version == b.Version && a.SampleRate == b.SampleRate;
}

// The file as a decoder walks it: where its frames may end, and what ends them.
class FrameWalk {
public:
    FrameWalk(Reader& reader, std::uint64_t audioEnd) : m_reader(reader), m_end(audioEnd) {}

    enum class Chain { None, Layer3, OtherLayer };

    // Whether frames chain from `offset`: kFramesChecked of them, or fewer up to the end of the
    // audio, a trailing tag or a frame cut by the end. Only where `layout` is given are the rest
    // of the frames walked, to fill it in: a look past a tag for the frames after it reads a few
    // of them and not the whole file.
    Chain ChainsFrom(std::uint64_t offset, Mp3Layout* layout) {
        const std::string_view held = m_reader.View(offset, 4);
        if (held.size() < 4) {
            return Chain::None;
        }
        const HeaderBytes first = HeaderBytesOf(held);
        // A free-format frame is looked for past its header only once the header reads right.
        std::uint32_t freeLength = 0;
        if ((first[2] >> 4) == 0 && HeaderOf(first, 1)) {
            freeLength = FreeLength(offset, first);
        }
        const std::optional<MpegFrameHeader> head = HeaderOf(first, freeLength);
        if (!head) {
            return Chain::None;
        }
        std::uint64_t at = offset;
        int frames = 0;
        bool cut = false;
        for (; frames < kFramesChecked; ++frames) {
            if (frames > 0 && EndsAudio(at)) {
                break;
            }
            const std::optional<MpegFrameHeader> header = HeaderAt(at, freeLength);
            if (at + 4 > m_end || !header || !SameStream(*header, *head)) {
                if (frames > 0 && at + 4 > m_end) {
                    cut = true;  // the end came inside the next header
                    break;
                }
                return Chain::None;
            }
            if (at + header->Length > m_end) {
                if (frames == 0) {
                    return Chain::None;
                }
                cut = true;
                break;
            }
            at += header->Length;
        }
        if (head->Layer != 3) {
            return Chain::OtherLayer;
        }
        if (layout == nullptr) {
            return Chain::Layer3;
        }
        layout->Format = host::StreamFormat{.SampleRate = head->SampleRate,
                                            .Channels = head->Channels,
                                            .BitrateKbps = head->BitrateKbps};
        layout->AudioStart = offset;
        layout->AudioEnd = m_end;
        layout->FreeFormat = freeLength != 0;
        // The rest of the frames are walked to tell a file whose last frame is cut.
        while (!cut && !EndsAudio(at)) {
            const std::optional<MpegFrameHeader> header = HeaderAt(at, freeLength);
            if (at + 4 > m_end) {
                cut = true;
            } else if (!header || !SameStream(*header, *head)) {
                break;  // Stray bytes within the stream, which decoders step over.
            } else if (at + header->Length > m_end) {
                cut = true;
            } else {
                at += header->Length;
                ++frames;
            }
        }
        layout->CutFrame = cut;
        const int samples = head->Mpeg1 ? 1152 : 576;
        layout->WholeSeconds = static_cast<double>(frames) * samples / head->SampleRate;
        return Chain::Layer3;
    }

private:
    // The header at `offset`. A stream repeats a few headers, most of them differing only in
    // their padding bit, so the last one read of either padding is kept and not worked out again.
    std::optional<MpegFrameHeader> HeaderAt(std::uint64_t offset, std::uint32_t freeLength) {
        const std::string_view held = m_reader.View(offset, 4);
        if (held.size() < 4) {
            return std::nullopt;
        }
        const HeaderBytes bytes = HeaderBytesOf(held);
        KnownHeader& known = m_known[(bytes[2] >> 1) & 1];
        if (!known.Read || known.Bytes != bytes || known.FreeLength != freeLength) {
            known = {.Read = true,
                     .Bytes = bytes,
                     .FreeLength = freeLength,
                     .Header = HeaderOf(bytes, freeLength)};
        }
        return known.Header;
    }

    // The end of the audio, or a tag that follows the frames: one look at the bytes there, which
    // are fewer than a marker's length only at the file's end.
    bool EndsAudio(std::uint64_t offset) {
        if (offset == m_end) {
            return true;
        }
        const std::string_view next = m_reader.View(offset, 11);
        return next.starts_with("APETAGEX") || next.starts_with("LYRICSBEGIN") ||
               next.starts_with("ID3") ||
               (offset + kID3v1Size == m_reader.Length() && next.starts_with("TAG"));
    }

    // The length without padding of the free-format frames starting at `offset`, found as a
    // decoder finds it: by the next header of the same stream. 0 when there is none.
    std::uint32_t FreeLength(std::uint64_t offset, const HeaderBytes& first) {
        const std::uint32_t padding = (first[2] & 0x02) != 0 ? 1 : 0;
        for (std::uint64_t block = offset + 4; block < offset + kLongestFreeFrame + 4;
             block += kReadBlock - 3) {
            const std::string bytes = m_reader.Bytes(block, kReadBlock);
            const unsigned char* scanned = Unsigned(bytes);
            for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
                if (scanned[i] == first[0] && scanned[i + 1] == first[1] &&
                    ((scanned[i + 2] ^ first[2]) & 0xFC) == 0 &&
                    ((scanned[i + 3] ^ first[3]) & 0xC0) == 0 &&
                    block + i - offset >= kShortestFrame) {
                    return static_cast<std::uint32_t>(block + i - offset - padding);
                }
            }
            if (bytes.size() < kReadBlock) {
                break;
            }
        }
        return 0;
    }

    struct KnownHeader {
        bool Read = false;
        HeaderBytes Bytes{};
        std::uint32_t FreeLength = 0;
        std::optional<MpegFrameHeader> Header;
    };

    Reader& m_reader;
    std::uint64_t m_end;
    std::array<KnownHeader, 2> m_known;
};

// Where the tags that may follow the frames begin: an ID3v1 tag, a Lyrics3 v2 tag and an APE tag,
// in any order, each told by its footer; the file's length when there are none.
std::uint64_t TrailingTagsStart(Reader& reader) {
    std::uint64_t end = reader.Length();
    for (int tag = 0; tag < 3; ++tag) {
        if (end >= kID3v1Size && reader.Holds(end - kID3v1Size, "TAG")) {
            end -= kID3v1Size;
        } else if (end >= 15 && reader.Holds(end - 9, "LYRICS200")) {
            const std::string digits = reader.Bytes(end - 15, 6);
            std::uint64_t size = 0;
            for (char digit : digits) {
                if (digit < '0' || digit > '9') {
                    return end;
                }
                size = size * 10 + static_cast<std::uint64_t>(digit - '0');
            }
            if (size + 15 > end) {
                return end;
            }
            end -= size + 15;
        } else if (end >= kApeFooterSize && reader.Holds(end - kApeFooterSize, "APETAGEX")) {
            const std::string footer = reader.Bytes(end - kApeFooterSize, kApeFooterSize);
            const std::uint64_t size = LittleEndian(footer, 12, 4);
            const bool header = (LittleEndian(footer, 20, 4) & 0x80000000U) != 0;
            const std::uint64_t whole = size + (header ? kApeFooterSize : 0);
            if (size < kApeFooterSize || whole > end) {
                return end;
            }
            end -= whole;
        } else {
            break;
        }
    }
    return end;
}

// The lengths an ID3v2 tag at `offset` may have: by its sync-safe size, and by the same four
// bytes read as a plain number, as some taggers wrote it.
std::array<std::uint64_t, 2> ID3v2Lengths(Reader& reader, std::uint64_t offset) {
    const std::string header = reader.Bytes(offset, 10);
    if (header.size() < 10 || header.compare(0, 3, "ID3") != 0 ||
        static_cast<unsigned char>(header[3]) == 0xFF ||
        static_cast<unsigned char>(header[4]) == 0xFF) {
        return {0, 0};
    }
    const std::uint64_t footer = (static_cast<unsigned char>(header[5]) & 0x10) != 0 ? 10 : 0;
    std::uint64_t plain = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        plain = plain * 256 + static_cast<unsigned char>(header[i]);
    }
    return {id3::ID3v2TagLength(Unsigned(header)), 10 + plain + footer};
}

// The first byte at or after `offset` that is not zero, before `end`; `offset` itself when it is
// at or past `end` already, so that a walk never goes back.
std::uint64_t PastZeros(Reader& reader, std::uint64_t offset, std::uint64_t end) {
    if (offset >= end) {
        return offset;
    }
    while (offset < end) {
        const std::string bytes = reader.Bytes(offset, kReadBlock);
        const std::size_t first = bytes.find_first_not_of('\0');
        if (first != std::string::npos) {
            return offset + first;
        }
        if (bytes.empty()) {
            return end;
        }
        offset += bytes.size();
    }
    return end;
}

// Where the audio begins after the ID3v2 tags at `offset`, one after another, and the zero bytes
// after them. Of a tag's two possible lengths, the one after which a tag or a frame follows wins.
std::uint64_t PastTags(Reader& reader, FrameWalk& walk, std::uint64_t offset, std::uint64_t end) {
    for (;;) {
        offset = PastZeros(reader, offset, end);
        const std::array<std::uint64_t, 2> lengths = ID3v2Lengths(reader, offset);
        if (lengths[0] == 0 && lengths[1] == 0) {
            return offset;
        }
        std::uint64_t next = offset + (lengths[0] != 0 ? lengths[0] : 10);
        for (const std::uint64_t length : lengths) {
            if (length == 0) {
                continue;
            }
            const std::uint64_t after = PastZeros(reader, offset + length, end);
            if (ID3v2Lengths(reader, after)[1] != 0 ||
                walk.ChainsFrom(after, nullptr) != FrameWalk::Chain::None) {
                next = offset + length;
                break;
            }
        }
        offset = next;
    }
}

// The first place within the resync window from `offset` where frames chain.
std::optional<Mp3Layout> Resync(Reader& reader, FrameWalk& walk, std::uint64_t offset,
                                std::uint64_t end) {
    const std::uint64_t last = std::min(end, offset + kResyncWindow);
    for (std::uint64_t block = offset; block < last; block += kReadBlock - 1) {
        const std::string bytes = reader.Bytes(block, kReadBlock);
        for (std::size_t i = 0; i + 1 < bytes.size() && block + i < last; ++i) {
            if (static_cast<unsigned char>(bytes[i]) != 0xFF ||
                (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) != 0xE0) {
                continue;
            }
            Mp3Layout layout;
            switch (walk.ChainsFrom(block + i, &layout)) {
                case FrameWalk::Chain::Layer3:
                    return layout;
                case FrameWalk::Chain::OtherLayer:
                    return std::nullopt;  // MPEG audio of another layer, which the game cannot play
                case FrameWalk::Chain::None:
                    break;
            }
        }
        if (bytes.size() < kReadBlock) {
            break;
        }
    }
    return std::nullopt;
}

// The bounds of the data chunk of a RIFF/WAVE file whose format is MPEG Layer III; none for one
// of another format.
std::optional<std::pair<std::uint64_t, std::uint64_t>> WaveMp3Data(Reader& reader) {
    bool mp3 = false;
    std::uint64_t offset = 12;
    for (int chunk = 0; chunk < 64 && offset + 8 <= reader.Length(); ++chunk) {
        const std::string head = reader.Bytes(offset, 8);
        const std::uint64_t size = LittleEndian(head, 4, 4);
        if (head.compare(0, 4, "fmt ") == 0) {
            const std::string format = reader.Bytes(offset + 8, 2);
            mp3 = format.size() == 2 && LittleEndian(format, 0, 2) == kWaveFormatMpegLayer3;
        } else if (head.compare(0, 4, "data") == 0) {
            if (!mp3) {
                return std::nullopt;
            }
            return std::pair{offset + 8, std::min(offset + 8 + size, reader.Length())};
        }
        offset += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Mp3Layout> ProbeMp3(id3::ByteSource& file) {
    try {
        Reader reader(file);
        const std::string magic = reader.Bytes(0, 12);
        if (magic.compare(0, 4, "RIFF") == 0 && magic.size() == 12 &&
            magic.compare(8, 4, "WAVE") == 0) {
            const auto data = WaveMp3Data(reader);
            if (!data) {
                return std::nullopt;
            }
            FrameWalk walk(reader, data->second);
            std::optional<Mp3Layout> layout = Resync(reader, walk, data->first, data->second);
            if (layout) {
                layout->Riff = true;
            }
            return layout;
        }
        // Other containers say what they hold at their start, and a decoder reads them by it.
        if (magic.compare(0, 4, "fLaC") == 0 || magic.compare(0, 4, "OggS") == 0 ||
            magic.compare(0, 4, "FORM") == 0 || magic.compare(0, 4, "RIFF") == 0 ||
            (magic.size() >= 8 && magic.compare(4, 4, "ftyp") == 0)) {
            return std::nullopt;
        }
        const std::uint64_t end = TrailingTagsStart(reader);
        FrameWalk walk(reader, end);
        return Resync(reader, walk, PastTags(reader, walk, 0, end), end);
    } catch (const std::exception&) {
        return std::nullopt;  // A file that cannot be read is not taken for MP3 data.
    }
}

std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file) {
    const std::optional<Mp3Layout> layout = ProbeMp3(file);
    if (!layout) {
        return std::nullopt;
    }
    return layout->Format;
}

}  // namespace audio
