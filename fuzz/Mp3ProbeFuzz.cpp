// The MP3 probe over any bytes. Besides never failing, it keeps these properties:
// - a file it takes for MP3 data holds, where it says the audio starts, Layer III frame headers
//   of one stream chained by their lengths, four of them or fewer up to the end of the audio, a
//   tag, or a cut last frame; that start lies within 64 KB of the end of the file's ID3v2 tags
//   (either reading of their size) and zero bytes, or in the data of a RIFF/WAVE file; the form it
//   answers is the first frame's, and a cut last frame and the whole frames' length are told
//   right;
// - it asks the file for no byte before the start or beyond 65,536 bytes a read, and a read that
//   fails makes the file no MP3 data instead of escaping.
//
// Input: the file's bytes.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "audio/Mp3Stream.h"
#include "audio/MpegFrame.h"

namespace {

using audio::MpegFrameHeader;

constexpr std::size_t kLongestRead = 65536;

// A file in memory that checks every read the probe asks of it, and fails the read numbered
// `failingRead` (counted from 1; 0 for none) as a failing disk would.
class CheckedFile : public id3::ByteSource {
public:
    CheckedFile(const std::string& bytes, int failingRead)
        : m_bytes(bytes), m_failingRead(failingRead) {}

    std::uint64_t Length() override { return m_bytes.size(); }

    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        FUZZ_CHECK(count <= kLongestRead);
        if (++m_reads == m_failingRead) {
            m_failed = true;
            throw std::runtime_error("the disk failed");
        }
        // The whole buffer offered is written, so that one smaller than `count` is caught.
        std::memset(out, 0xA5, count);
        if (offset >= m_bytes.size()) {
            return 0;
        }
        const std::size_t got = std::min<std::size_t>(count, m_bytes.size() - offset);
        std::memcpy(out, m_bytes.data() + offset, got);
        return got;
    }

    bool Failed() const { return m_failed; }
    int Reads() const { return m_reads; }

private:
    const std::string& m_bytes;
    int m_failingRead;
    int m_reads = 0;
    bool m_failed = false;
};

const unsigned char* At(const std::string& bytes, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(bytes.data() + offset);
}

std::uint64_t Number(const std::string& file, std::size_t at, int count, bool bigEndian) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t index = bigEndian ? at + i : at + count - 1 - i;
        value = value * 256 + At(file, index)[0];
    }
    return value;
}

// The places where the search for the first frame may begin, by the ID3v2 standard and by what
// taggers write: the file's start, and after each tag of "ID3", a version, flags and a size (of
// four 7-bit bytes, or the same bytes read as a plain number) plus any footer, and after the zero
// bytes that follow a place.
std::set<std::size_t> SearchOrigins(const std::string& file) {
    std::set<std::size_t> origins;
    std::vector<std::size_t> open = {0};
    while (!open.empty()) {
        std::size_t at = open.back();
        open.pop_back();
        while (at < file.size() && file[at] == '\0') {
            ++at;
        }
        if (!origins.insert(at).second) {
            continue;
        }
        if (at + 10 > file.size() || file.compare(at, 3, "ID3") != 0 ||
            At(file, at + 3)[0] == 0xFF || At(file, at + 4)[0] == 0xFF) {
            continue;
        }
        const std::uint64_t footer = (At(file, at + 5)[0] & 0x10) != 0 ? 10 : 0;
        std::uint64_t syncSafe = 0;
        bool sevenBit = true;
        for (std::size_t i = at + 6; i < at + 10; ++i) {
            sevenBit = sevenBit && (At(file, i)[0] & 0x80) == 0;
            syncSafe = syncSafe * 128 + (At(file, i)[0] & 0x7F);
        }
        const std::uint64_t lengths[] = {sevenBit ? 10 + syncSafe + footer : 0,
                                         10 + Number(file, at + 6, 4, true) + footer, 10};
        for (const std::uint64_t length : lengths) {
            if (length != 0 && at + length <= file.size()) {
                open.push_back(static_cast<std::size_t>(at + length));
            }
        }
    }
    return origins;
}

// The Layer III header at `offset`, when four bytes are there to read it from; a free-format one
// takes its length from the next header of the same stream.
std::optional<MpegFrameHeader> HeaderAt(const std::string& file, std::size_t offset,
                                        std::size_t end) {
    if (offset + 4 > end) {
        return std::nullopt;
    }
    std::string bytes = file.substr(offset, 4);
    const bool free = (At(bytes, 2)[0] >> 4) == 0;
    if (free) {
        bytes[2] = static_cast<char>((At(bytes, 2)[0] & 0x0F) | 0x10);
    }
    std::optional<MpegFrameHeader> header = audio::ParseFrameHeader(At(bytes, 0));
    if (!header || header->Layer != 3) {
        return std::nullopt;
    }
    if (free) {
        header->Length = 0;
        header->BitrateKbps = 0;  // Told apart below by its length.
    }
    return header;
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.Version == b.Version && a.SampleRate == b.SampleRate;
}

bool TagAt(const std::string& file, std::size_t offset) {
    for (const char* marker : {"APETAGEX", "LYRICSBEGIN", "ID3"}) {
        if (file.compare(offset, std::strlen(marker), marker) == 0) {
            return true;
        }
    }
    return file.size() >= 128 && offset == file.size() - 128 && file.compare(offset, 3, "TAG") == 0;
}

// A file taken for MP3 data holds, from where the probe says its audio starts, Layer III headers
// of one stream chained by their lengths: four of them, or fewer up to the end of the audio, a
// tag, or a last frame that the end cuts. The audio starts within 64 KB of the end of the file's
// ID3v2 tags and zero bytes, or within the data chunk of a RIFF/WAVE file of format 0x55; and it
// ends at the file's end or where tags that end the file begin.
void CheckTaken(const std::string& file, const audio::Mp3Layout& layout) {
    FUZZ_CHECK(layout.AudioStart < layout.AudioEnd && layout.AudioEnd <= file.size());
    const auto start = static_cast<std::size_t>(layout.AudioStart);
    const auto end = static_cast<std::size_t>(layout.AudioEnd);
    if (layout.Riff) {
        FUZZ_CHECK(file.compare(0, 4, "RIFF") == 0 && file.compare(8, 4, "WAVE") == 0);
        FUZZ_CHECK(file.find("fmt ") != std::string::npos);
        // The chunk's data begins at or before the audio: a "data" nearer the audio than 8 bytes
        // is part of the chunk's size or data, not its name.
        FUZZ_CHECK(start >= 8);
        const std::size_t data = file.rfind("data", start - 8);
        FUZZ_CHECK(data != std::string::npos && start - data - 8 < 65536);
    } else {
        const std::set<std::size_t> origins = SearchOrigins(file);
        const auto below = origins.upper_bound(start);
        FUZZ_CHECK(below != origins.begin() && start - *std::prev(below) < 65536);
        // Tags at the end of the file are told by their footers.
        const std::size_t size = file.size();
        FUZZ_CHECK(end == size || (size >= 128 && file.compare(size - 128, 3, "TAG") == 0) ||
                   (size >= 9 && file.compare(size - 9, 9, "LYRICS200") == 0) ||
                   (size >= 32 && file.compare(size - 32, 8, "APETAGEX") == 0));
    }
    const std::optional<MpegFrameHeader> first = HeaderAt(file, start, end);
    FUZZ_CHECK(first.has_value());
    std::uint64_t freeLength = 0;
    if (first->Length == 0) {
        for (std::size_t next = start + 24; next + 4 <= file.size() && freeLength == 0; ++next) {
            if (file[next] == file[start] && file[next + 1] == file[start + 1] &&
                ((At(file, next)[2] ^ At(file, start)[2]) & 0xFC) == 0 &&
                ((At(file, next)[3] ^ At(file, start)[3]) & 0xC0) == 0) {
                freeLength = next - start - ((At(file, start)[2] & 0x02) != 0 ? 1 : 0);
            }
        }
        FUZZ_CHECK(freeLength != 0);
        FUZZ_CHECK(layout.FreeFormat);
    }
    FUZZ_CHECK(layout.Format.SampleRate == first->SampleRate);
    FUZZ_CHECK(layout.Format.Channels == first->Channels);
    FUZZ_CHECK(freeLength != 0 || layout.Format.BitrateKbps == first->BitrateKbps);
    std::size_t offset = start;
    int frames = 0;
    bool cut = false;
    for (;; ++frames) {
        if (frames > 0 && (offset == end || TagAt(file, offset))) {
            break;
        }
        if (frames > 0 && offset + 4 > end) {
            cut = true;
            break;
        }
        std::optional<MpegFrameHeader> header = HeaderAt(file, offset, end);
        if (header && header->Length == 0) {
            if (freeLength == 0) {
                header.reset();  // A free-format frame in a stream that gives its bit rates.
            } else {
                header->Length = static_cast<std::uint32_t>(
                    freeLength + ((At(file, offset)[2] & 0x02) != 0 ? 1 : 0));
            }
        }
        if (!header || !SameStream(*header, *first)) {
            FUZZ_CHECK(frames >= 4);  // Stray bytes are let by only after the first four frames.
            break;
        }
        if (offset + header->Length > end) {
            FUZZ_CHECK(frames > 0);
            cut = true;
            break;
        }
        offset += header->Length;
    }
    FUZZ_CHECK(cut == layout.CutFrame);
    const double seconds =
        static_cast<double>(frames) * (first->Mpeg1 ? 1152 : 576) / first->SampleRate;
    FUZZ_CHECK(std::abs(seconds - layout.WholeSeconds) < 1e-6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    CheckedFile whole(file, 0);
    const std::optional<audio::Mp3Layout> layout = audio::ProbeMp3(whole);
    if (layout) {
        CheckTaken(file, *layout);
    }
    // Each of the reads the probe made fails in turn: the first ones, then a spread of the rest,
    // so that a file the probe reads often does not take the square of its reads.
    constexpr int kEveryRead = 64;
    const int stride = std::max(1, whole.Reads() / kEveryRead);
    for (int failing = 1; failing <= whole.Reads(); failing += failing < kEveryRead ? 1 : stride) {
        CheckedFile failingFile(file, failing);
        const std::optional<audio::Mp3Layout> again = audio::ProbeMp3(failingFile);
        FUZZ_CHECK(failingFile.Failed());
        FUZZ_CHECK(!again.has_value());
    }
    return 0;
}
