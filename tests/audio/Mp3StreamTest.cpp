#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

#include "audio/Mp3Stream.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"

namespace {

using fakes::FrameForm;
using fakes::ID3v2Builder;
using fakes::Mp3Audio;

class StringSource : public id3::ByteSource {
public:
    explicit StringSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Length() override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        if (offset >= m_bytes.size()) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(count, m_bytes.size() - offset);
        std::memcpy(out, m_bytes.data() + offset, n);
        return n;
    }

private:
    std::string m_bytes;
};

std::optional<host::StreamFormat> FormatOf(const std::string& bytes) {
    StringSource source(bytes);
    return audio::Mp3StreamFormat(source);
}

// A whole number of frames of `form`.
std::string Frames(const FrameForm& form, int count, char fill = 'a') {
    return Mp3Audio(fill, form.length * static_cast<std::size_t>(count), form);
}

const std::string kRiffWave =
    std::string("RIFF\x24\x08\x00\x00WAVEfmt ", 16) +
    std::string("\x10\0\0\0\1\0\2\0\x44\xAC\0\0\x10\xB1\2\0\4\0\x10\0", 20) +
    std::string("data\0\x08\0\0", 8) + std::string(2048, '\x11');

struct KindCase {
    const char* name;
    std::string bytes;
    std::optional<host::StreamFormat> expected;
};

const host::StreamFormat kStereo128{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
const host::StreamFormat kMono32{.SampleRate = 48000, .Channels = 1, .BitrateKbps = 32};
const host::StreamFormat kSmall{.SampleRate = 16000, .Channels = 2, .BitrateKbps = 8};

TEST(Mp3StreamTest, TellsMp3DataByItsFramesAndReadsTheFirstFramesForm) {
    const std::string tag = ID3v2Builder().Version(3).Frame("TIT2", "Song").Build();
    const std::string frames = Frames(fakes::kStereo128Frames, 6);
    // One frame whose header is right and whose next header is missing.
    const std::string oneSync = fakes::kStereo128Frames.header + std::string(3000, 'x');
    const KindCase cases[] = {
        {.name = "ID3v2 tag, then frames", .bytes = tag + frames, .expected = kStereo128},
        {.name = "frames alone", .bytes = frames, .expected = kStereo128},
        {.name = "mono 48 kHz frames",
         .bytes = Frames(fakes::kMono32Frames, 5),
         .expected = kMono32},
        {.name = "MPEG-2 frames", .bytes = Frames(fakes::kSmallFrames, 9), .expected = kSmall},
        {.name = "zero padding after the tag",
         .bytes = tag + std::string(700, '\0') + frames,
         .expected = kStereo128},
        {.name = "two frames, then the end of the file",
         .bytes = Frames(fakes::kStereo128Frames, 2),
         .expected = kStereo128},
        {.name = "two frames, then an ID3v1 tag",
         .bytes = Frames(fakes::kStereo128Frames, 2) + fakes::ID3v1Tag("Song", "Band"),
         .expected = kStereo128},
        {.name = "a text file", .bytes = "Dear diary,\ntoday I made a mix tape.\n", .expected = {}},
        {.name = "a WAV file", .bytes = kRiffWave, .expected = {}},
        {.name = "a single sync word in other bytes", .bytes = oneSync, .expected = {}},
        {.name = "a sync word inside the tag only",
         .bytes = ID3v2Builder().Version(3).Frame("TIT2", "\xFF\xFB\x90").Build() +
                  std::string(2000, 'q'),
         .expected = {}},
        {.name = "a frame chain cut inside its second frame",
         .bytes = tag + Frames(fakes::kStereo128Frames, 1) + fakes::kStereo128Frames.header +
                  std::string(50, 'a'),
         .expected = kStereo128},
        {.name = "a lone frame cut by the end of the file",
         .bytes = tag + fakes::kStereo128Frames.header + std::string(50, 'a'),
         .expected = {}},
        // The first frame chains to no frame of its stream, so it is junk before the others.
        {.name = "a frame of another sample rate before the chain",
         .bytes = Frames(fakes::kStereo128Frames, 1) + Frames(fakes::kMono32Frames, 4),
         .expected = kMono32},
        {.name = "Layer II frames", .bytes = Frames(fakes::kLayer2Frames, 5), .expected = {}},
        {.name = "an empty file", .bytes = "", .expected = {}},
        {.name = "an ID3v2 tag and nothing after it", .bytes = tag, .expected = {}},
    };
    for (const KindCase& kind : cases) {
        SCOPED_TRACE(kind.name);
        const std::optional<host::StreamFormat> format = FormatOf(kind.bytes);
        ASSERT_EQ(format.has_value(), kind.expected.has_value());
        if (format) {
            EXPECT_EQ(format->SampleRate, kind.expected->SampleRate);
            EXPECT_EQ(format->Channels, kind.expected->Channels);
            EXPECT_EQ(format->BitrateKbps, kind.expected->BitrateKbps);
        }
    }
}

TEST(Mp3StreamTest, TakesEachFormOfRealMp3DataAndTellsACutLastFrame) {
    const std::string tag = ID3v2Builder().Version(3).Frame("TIT2", "Song").Build();
    for (const fakes::Mp3Form& form : fakes::RealMp3Forms(tag)) {
        SCOPED_TRACE(form.name);
        StringSource source(form.bytes);
        const std::optional<audio::Mp3Layout> layout = audio::ProbeMp3(source);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->Format.SampleRate, 44100);
        EXPECT_EQ(layout->Format.Channels, 2);
        EXPECT_EQ(layout->CutFrame, form.cutFrame);
        EXPECT_EQ(layout->AudioStart, form.audioStart);
    }
}

// A source that fails every read, as a file on a failing disk does.
class FailingSource : public id3::ByteSource {
public:
    std::uint64_t Length() override { return 4096; }
    std::size_t ReadAt(std::uint64_t, char*, std::size_t) override {
        throw std::system_error(std::make_error_code(std::errc::io_error));
    }
};

TEST(Mp3StreamTest, RefusesOtherDataThatHoldsFramesWhereNoDecoderLooks) {
    const std::string frames = Frames(fakes::kStereo128Frames, 6);
    const std::pair<const char*, std::string> cases[] = {
        {"a PCM RIFF/WAVE file", fakes::RiffWave(frames, 1)},
        {"a FLAC file", "fLaC" + frames},
        {"frames after more than 64 KB of junk", std::string(70000, 'j') + frames},
        {"Layer II frames after junk", std::string(300, 'j') + Frames(fakes::kLayer2Frames, 5)},
        {"free-format frames whose next header never comes",
         fakes::kFreeFormatFrames.header + std::string(9000, 'f')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FormatOf(bytes).has_value());
    }
}

TEST(Mp3StreamTest, ACutFrameLeavesTheWholeFramesBeforeItToDecode) {
    // Three frames of 1,152 samples at 44.1 kHz, then a cut one.
    StringSource source(Frames(fakes::kStereo128Frames, 3) + fakes::kStereo128Frames.header +
                        std::string(100, 'c'));
    const std::optional<audio::Mp3Layout> layout = audio::ProbeMp3(source);
    ASSERT_TRUE(layout.has_value());
    EXPECT_TRUE(layout->CutFrame);
    EXPECT_NEAR(layout->WholeSeconds, 3 * 1152 / 44100.0, 1e-9);
    StringSource whole(Frames(fakes::kStereo128Frames, 3));
    EXPECT_FALSE(audio::ProbeMp3(whole)->CutFrame);
}

// Counts the reads a probe makes of its file and the bytes they read.
class CountingSource : public StringSource {
public:
    using StringSource::StringSource;
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        ++reads;
        const std::size_t got = StringSource::ReadAt(offset, out, count);
        bytes += got;
        return got;
    }
    int reads = 0;
    std::uint64_t bytes = 0;
};

// The walk over every frame of a large file reads it in large pieces, and reads it once, whether
// or not a tag comes before the frames: reads of 4 KB made a change of a 100 MB file twice as slow
// as copying it, and the look past a tag for the frames after it once walked them all too.
TEST(Mp3StreamTest, TheWalkOverTheFramesReadsTheFileOnceInLargePieces) {
    constexpr std::size_t kLength = 4 * 1024 * 1024;
    const std::string frames = Mp3Audio('w', kLength, fakes::kStereo128Frames);
    const std::string tag = ID3v2Builder().Version(3).Frame("TIT2", "Song").Build();
    for (const std::string& bytes : {frames, tag + frames}) {
        SCOPED_TRACE(bytes.size() == frames.size() ? "frames alone" : "a tag, then frames");
        CountingSource source(bytes);
        ASSERT_TRUE(audio::ProbeMp3(source).has_value());
        // Reads of 16 KB or more give at most 256; reads of 4 KB give over 1,000.
        EXPECT_LE(source.reads, 300);
        // The file once, and a few blocks for the look at its start and at its end.
        EXPECT_LE(source.bytes, bytes.size() + 4 * 65536);
    }
}

TEST(Mp3StreamTest, AnUnreadableFileIsNoMp3Data) {
    FailingSource source;
    EXPECT_FALSE(audio::Mp3StreamFormat(source).has_value());
}

}  // namespace
