// The MP3 probe over any bytes. Besides never failing, it keeps these properties:
// - a file it takes for MP3 data holds, after any ID3v2 tag and the zero bytes that follow it,
//   Layer III frame headers of one stream chained by their lengths, four of them or up to the end
//   of the file or its ID3v1 tag, and the form it answers is the first frame's;
// - it asks the file for no byte before the start or beyond 4,096 bytes a read, and a read that
//   fails makes the file no MP3 data instead of escaping.
//
// Input: the file's bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "FuzzInput.h"
#include "audio/Mp3Stream.h"
#include "audio/MpegFrame.h"

namespace {

using audio::MpegFrameHeader;

constexpr std::size_t kLongestRead = 4096;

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

// Where the audio starts by the ID3v2 standard: after a tag of "ID3", a version, flags and a size
// of four 7-bit bytes (plus a footer of 10 where the flags say so), and after the zero bytes, at
// most 4,096 of them, that some taggers leave beyond the declared size.
std::size_t AudioStart(const std::string& file) {
    if (file.size() < 10 || file.compare(0, 3, "ID3") != 0 || At(file, 3)[0] == 0xFF ||
        At(file, 4)[0] == 0xFF) {
        return 0;
    }
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if ((At(file, i)[0] & 0x80) != 0) {
            return 0;
        }
        size = size * 128 + At(file, i)[0];
    }
    std::uint64_t start = 10 + size + ((At(file, 5)[0] & 0x10) != 0 ? 10 : 0);
    for (std::size_t zeros = 0; zeros < 4096 && start < file.size() && file[start] == '\0';
         ++zeros) {
        ++start;
    }
    return static_cast<std::size_t>(start);
}

// The Layer III header at `offset`, when four bytes are there to read it from.
std::optional<MpegFrameHeader> HeaderAt(const std::string& file, std::size_t offset) {
    if (offset + 4 > file.size()) {
        return std::nullopt;
    }
    std::optional<MpegFrameHeader> header = audio::ParseFrameHeader(At(file, offset));
    if (header && header->Layer != 3) {
        header.reset();
    }
    return header;
}

void CheckTaken(const std::string& file, const host::StreamFormat& format) {
    std::size_t offset = AudioStart(file);
    const std::optional<MpegFrameHeader> first = HeaderAt(file, offset);
    FUZZ_CHECK(first.has_value());
    FUZZ_CHECK(format.SampleRate == first->SampleRate);
    FUZZ_CHECK(format.Channels == first->Channels);
    FUZZ_CHECK(format.BitrateKbps == first->BitrateKbps);
    for (int chained = 0; chained < 4; ++chained) {
        const bool atID3v1 = file.size() >= 128 && offset == file.size() - 128 &&
                             file.compare(offset, 3, "TAG") == 0;
        if (chained > 0 && (offset == file.size() || atID3v1)) {
            return;
        }
        const std::optional<MpegFrameHeader> header = HeaderAt(file, offset);
        FUZZ_CHECK(header.has_value());
        FUZZ_CHECK(header->Mpeg1 == first->Mpeg1 && header->SampleRate == first->SampleRate);
        FUZZ_CHECK(offset + header->Length <= file.size());
        offset += header->Length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    CheckedFile whole(file, 0);
    const std::optional<host::StreamFormat> format = audio::Mp3StreamFormat(whole);
    if (format) {
        CheckTaken(file, *format);
    }
    // Each of the reads the probe made fails in turn.
    for (int failing = 1; failing <= whole.Reads(); ++failing) {
        CheckedFile failingFile(file, failing);
        const std::optional<host::StreamFormat> again = audio::Mp3StreamFormat(failingFile);
        FUZZ_CHECK(failingFile.Failed());
        FUZZ_CHECK(!again.has_value());
    }
    return 0;
}
