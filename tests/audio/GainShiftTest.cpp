#include "audio/GainShift.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"

namespace {

using audio::MpegFrameHeader;

// Side information written and read field by field, with the widths the MPEG audio standard gives
// them, so that the tests say what a frame holds without the converter's offsets.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit) {
            if (m_used % 8 == 0) {
                m_bytes.push_back('\0');
            }
            if (((value >> bit) & 1) != 0) {
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> (m_used % 8)));
            }
            ++m_used;
        }
    }
    std::string Bytes(std::size_t length) const {
        std::string bytes = m_bytes;
        bytes.resize(length, '\0');
        return bytes;
    }

private:
    std::string m_bytes;
    std::size_t m_used = 0;
};

class BitReader {
public:
    explicit BitReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint32_t Get(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_used) {
            const auto byte = static_cast<unsigned char>(m_bytes.at(m_used / 8));
            value = (value << 1) | ((byte >> (7 - m_used % 8)) & 1);
        }
        return value;
    }

private:
    std::string m_bytes;
    std::size_t m_used = 0;
};

// One granule's and channel's block of side information.
struct Block {
    std::uint32_t part23Length;
    std::uint32_t bigValues;
    std::uint32_t globalGain;
    std::uint32_t scalefacCompress;
    std::uint32_t windowSwitching;
    std::uint32_t regionFields;  // the 22 bits of block type, tables and subblock gains
    std::uint32_t tail;          // preflag (MPEG-1 only), scalefac_scale, count1table_select

    bool operator==(const Block&) const = default;
};

// The form of a test stream: MPEG-1 or the lower rates, one or two channels.
struct Form {
    bool mpeg1;
    bool mono;
    int granules() const { return mpeg1 ? 2 : 1; }
    int channels() const { return mono ? 1 : 2; }
    int compressBits() const { return mpeg1 ? 4 : 9; }
    int tailBits() const { return mpeg1 ? 3 : 2; }
    std::size_t sideInfo() const { return mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17); }
};

std::string SideInfo(const Form& form, const std::vector<Block>& blocks) {
    BitWriter bits;
    bits.Put(0x1A5, form.mpeg1 ? 9 : 8);  // main_data_begin
    bits.Put(form.mpeg1 ? (form.mono ? 0x15 : 0x5) : (form.mono ? 1 : 2),
             form.mpeg1 ? (form.mono ? 5 : 3) : (form.mono ? 1 : 2));  // private bits
    if (form.mpeg1) {
        for (int c = 0; c < form.channels(); ++c) {
            bits.Put(0xA, 4);  // scfsi
        }
    }
    for (const Block& block : blocks) {
        bits.Put(block.part23Length, 12);
        bits.Put(block.bigValues, 9);
        bits.Put(block.globalGain, 8);
        bits.Put(block.scalefacCompress, form.compressBits());
        bits.Put(block.windowSwitching, 1);
        bits.Put(block.regionFields, 22);
        bits.Put(block.tail, form.tailBits());
    }
    return bits.Bytes(form.sideInfo());
}

std::vector<Block> ReadBlocks(const Form& form, const std::string& sideInfo) {
    BitReader bits(sideInfo);
    bits.Get(form.mpeg1 ? 9 : 8);
    bits.Get(form.mpeg1 ? (form.mono ? 5 : 3) : (form.mono ? 1 : 2));
    if (form.mpeg1) {
        bits.Get(4 * form.channels());
    }
    std::vector<Block> blocks;
    for (int i = 0; i < form.granules() * form.channels(); ++i) {
        Block block{};
        block.part23Length = bits.Get(12);
        block.bigValues = bits.Get(9);
        block.globalGain = bits.Get(8);
        block.scalefacCompress = bits.Get(form.compressBits());
        block.windowSwitching = bits.Get(1);
        block.regionFields = bits.Get(22);
        block.tail = bits.Get(form.tailBits());
        blocks.push_back(block);
    }
    return blocks;
}

// Blocks whose fields all differ from one another and whose bits around the gain are set, so a
// write that spills past the gain's eight bits shows.
std::vector<Block> Blocks(const Form& form, const std::vector<std::uint32_t>& gains) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < gains.size(); ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        blocks.push_back({.part23Length = 0xFFF - n,
                          .bigValues = 0x1FF - n,
                          .globalGain = gains[i],
                          .scalefacCompress = form.mpeg1 ? 0xF - n : 0x1FF - n,
                          .windowSwitching = 1,
                          .regionFields = 0x2AAAAA + n,
                          .tail = form.mpeg1 ? 5u : 2u});
    }
    return blocks;
}

// The four header bytes: version bits 3 (MPEG-1), 2 (MPEG-2) or 0 (MPEG-2.5), Layer III.
std::string Header(int versionBits, int bitrateIndex, int rateIndex, bool padded, bool mono,
                   bool crc) {
    return {static_cast<char>(0xFF),
            static_cast<char>(0xE0 | (versionBits << 3) | (1 << 1) | (crc ? 0 : 1)),
            static_cast<char>((bitrateIndex << 4) | (rateIndex << 2) | (padded ? 2 : 0)),
            static_cast<char>(mono ? 0xC0 : 0x40)};
}

// A whole frame: header, a CRC place when protected, side information, then main data of a
// pattern that no frame header can be read in.
std::string Frame(const Form& form, const std::vector<std::uint32_t>& gains, bool crc = false) {
    // MPEG-1 at 128 kbit/s and 44.1 kHz: 417 bytes; MPEG-2 at 64 kbit/s and 22.05 kHz: 208.
    const std::string header = form.mpeg1 ? Header(3, 9, 0, false, form.mono, crc)
                                          : Header(2, 8, 0, false, form.mono, crc);
    const std::size_t length = form.mpeg1 ? 417 : 208;
    std::string frame =
        header + (crc ? std::string(2, '\0') : "") + SideInfo(form, Blocks(form, gains));
    for (std::size_t i = frame.size(); i < length; ++i) {
        frame.push_back(static_cast<char>(0x11 + i % 0x60));
    }
    return frame;
}

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(GainShiftTest, ShiftsEveryGranulesGainAndNothingElseInEachForm) {
    struct Case {
        const char* what;
        Form form;
        std::vector<std::uint32_t> gains;  // granule by granule, channel by channel
        int steps;
        std::vector<std::uint32_t> expected;
        int clamped;
    };
    const std::vector<Case> cases = {
        {"MPEG-1 stereo up",
         {.mpeg1 = true, .mono = false},
         {140, 150, 160, 170},
         3,
         {143, 153, 163, 173},
         0},
        {"MPEG-1 mono down", {.mpeg1 = true, .mono = true}, {140, 151}, -4, {136, 147}, 0},
        {"MPEG-2 stereo up", {.mpeg1 = false, .mono = false}, {120, 200}, 5, {125, 205}, 0},
        {"MPEG-2 mono down", {.mpeg1 = false, .mono = true}, {99}, -9, {90}, 0},
        {"held at 255 and at 0",
         {.mpeg1 = true, .mono = false},
         {250, 255, 3, 0},
         10,
         {255, 255, 13, 10},
         2},
        {"held at 0", {.mpeg1 = false, .mono = false}, {3, 200}, -5, {0, 195}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string original = Frame(c.form, c.gains);
        std::string frame = original;
        auto* bytes = reinterpret_cast<unsigned char*>(frame.data());
        const std::optional<MpegFrameHeader> header = audio::ParseFrameHeader(bytes);
        ASSERT_TRUE(header.has_value());
        for (int g = 0; g < c.form.granules(); ++g) {
            for (int ch = 0; ch < c.form.channels(); ++ch) {
                EXPECT_EQ(audio::GlobalGain(bytes, *header, g, ch),
                          static_cast<int>(
                              c.gains[static_cast<std::size_t>(g * c.form.channels() + ch)]));
            }
        }

        EXPECT_EQ(audio::ShiftGlobalGains(bytes, *header, c.steps), c.clamped);

        const std::size_t sideStart = 4;
        const std::size_t sideEnd = sideStart + c.form.sideInfo();
        EXPECT_EQ(ReadBlocks(c.form, frame.substr(sideStart, c.form.sideInfo())),
                  Blocks(c.form, c.expected));
        EXPECT_EQ(frame.substr(0, sideStart), original.substr(0, sideStart));
        EXPECT_EQ(frame.substr(sideEnd), original.substr(sideEnd));
        // The lead of the side information (main_data_begin, private bits, scfsi) is kept too.
        EXPECT_EQ(frame[sideStart], original[sideStart]);
    }
}

TEST(GainShiftTest, FrameCrcIsTheStandardsCrc16OverHeaderTailAndSideInfo) {
    // CRC-16 with polynomial 0x8005, start value 0xFFFF, unreflected, gives 0xAEE7 over the
    // bytes "123456789": here header bytes 2 and 3 are "12" and the side information "3456789".
    const std::string frame = std::string("\xFF\xFA", 2) + "12" + std::string(2, '\0') + "3456789";
    MpegFrameHeader header;
    header.HasCrc = true;
    header.SideInfo = 7;
    EXPECT_EQ(audio::FrameCrc(Bytes(frame), header), 0xAEE7);
}

TEST(GainShiftTest, AProtectedFrameGetsTheCrcOfItsNewSideInfo) {
    const Form form{.mpeg1 = true, .mono = false};
    std::string frame = Frame(form, {100, 110, 120, 130}, /*crc=*/true);
    auto* bytes = reinterpret_cast<unsigned char*>(frame.data());
    const MpegFrameHeader header = *audio::ParseFrameHeader(bytes);
    ASSERT_TRUE(header.HasCrc);
    audio::ShiftGlobalGains(bytes, header, 2);
    const std::uint16_t crc = audio::FrameCrc(bytes, header);
    EXPECT_EQ(static_cast<unsigned char>(frame[4]), crc >> 8);
    EXPECT_EQ(static_cast<unsigned char>(frame[5]), crc & 0xFF);
    // The side information sits after the two CRC bytes.
    EXPECT_EQ(ReadBlocks(form, frame.substr(6, form.sideInfo())),
              Blocks(form, {102, 112, 122, 132}));
}

// An encoder's info frame: a frame of the stream whose side information is all zero, with the tag
// after it, as LAME writes one.
std::string InfoFrame(const Form& form, const char* id) {
    std::string frame = Header(form.mpeg1 ? 3 : 2, form.mpeg1 ? 9 : 8, 0, false, form.mono, false) +
                        std::string(form.sideInfo(), '\0') + id;
    frame.resize(form.mpeg1 ? 417 : 208, '\0');
    return frame;
}

TEST(GainShiftTest, InfoFramesAreKnownByTheirTag) {
    const Form form{.mpeg1 = true, .mono = false};
    for (const char* id : {"Xing", "Info"}) {
        SCOPED_TRACE(id);
        const std::string frame = InfoFrame(form, id);
        EXPECT_TRUE(audio::IsInfoFrame(Bytes(frame), *audio::ParseFrameHeader(Bytes(frame))));
    }
    std::string vbri = InfoFrame(form, "");
    vbri.replace(36, 4, "VBRI");
    EXPECT_TRUE(audio::IsInfoFrame(Bytes(vbri), *audio::ParseFrameHeader(Bytes(vbri))));
    const std::string audioFrame = Frame(form, {1, 2, 3, 4});
    EXPECT_FALSE(
        audio::IsInfoFrame(Bytes(audioFrame), *audio::ParseFrameHeader(Bytes(audioFrame))));
}

std::optional<audio::ShiftOutcome> Shift(const std::string& input, int steps, std::string& output,
                                         std::string& reason) {
    std::istringstream in(input);
    std::ostringstream out;
    std::vector<double> progress;
    auto outcome = audio::ShiftStreamGains(
        in, out, steps, input.size(), [&](double done) { progress.push_back(done); }, nullptr,
        reason);
    output = out.str();
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LE(progress[i - 1], progress[i]);
    }
    return outcome;
}

TEST(GainShiftTest, AStreamKeepsItsTagsInfoFrameAndStrayBytesAndShiftsEachAudioFrame) {
    const Form form{.mpeg1 = true, .mono = false};
    const std::string tag = fakes::ID3v2Builder().Version(3).Frame("TIT2", "Song").Build();
    const std::string info = InfoFrame(form, "Info");
    std::string frames;
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        const auto g = static_cast<std::uint32_t>(100 + i);
        frames += Frame(form, {g, g + 1, g + 2, g + 3});
    }
    // A stray sync word in bytes between the audio and the ID3v1 tag: no frame of the stream
    // follows it, so it is no frame.
    const std::string stray = std::string("\xFF\xFB\x90\x40", 4) + "junk";
    std::string trailer = "TAG" + std::string(125, 'x');
    const std::string input = tag + info + frames + stray + trailer;

    std::string output;
    std::string reason;
    const auto outcome = Shift(input, -7, output, reason);
    ASSERT_TRUE(outcome.has_value()) << reason;
    EXPECT_EQ(outcome->AudioFrames, static_cast<std::size_t>(kFrames));
    EXPECT_TRUE(outcome->InfoFrameKept);
    EXPECT_EQ(outcome->ClampedGains, 0u);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(output.substr(0, tag.size() + info.size()), tag + info);
    EXPECT_EQ(output.substr(output.size() - stray.size() - trailer.size()), stray + trailer);
    std::size_t at = tag.size() + info.size();
    for (int i = 0; i < kFrames; ++i, at += 417) {
        SCOPED_TRACE(i);
        const auto g = static_cast<std::uint32_t>(100 + i);
        const std::string frame = output.substr(at, 417);
        EXPECT_EQ(ReadBlocks(form, frame.substr(4, 32)),
                  Blocks(form, {g - 7, g - 6, g - 5, g - 4}));
        EXPECT_EQ(frame.substr(36), input.substr(at + 36, 417 - 36));
    }
}

TEST(GainShiftTest, AFrameOfAnotherStreamOrOneWithoutASuccessorIsCopiedUnchanged) {
    const Form stereo{.mpeg1 = true, .mono = false};
    const Form mono{.mpeg1 = false, .mono = true};
    // Two frames of the stream, then a lone frame of another form, then the stream again.
    const std::string input = Frame(stereo, {10, 10, 10, 10}) + Frame(stereo, {20, 20, 20, 20}) +
                              Frame(mono, {30}) + Frame(stereo, {40, 40, 40, 40});
    std::string output;
    std::string reason;
    const auto outcome = Shift(input, 1, output, reason);
    ASSERT_TRUE(outcome.has_value()) << reason;
    // The second frame is followed by no frame of its stream, so it is not taken as one either.
    EXPECT_EQ(outcome->AudioFrames, 2u);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(ReadBlocks(stereo, output.substr(4, 32)), Blocks(stereo, {11, 11, 11, 11}));
    EXPECT_EQ(output.substr(417, 417 + 208), input.substr(417, 417 + 208));
    EXPECT_EQ(ReadBlocks(stereo, output.substr(417 * 2 + 208 + 4, 32)),
              Blocks(stereo, {41, 41, 41, 41}));
}

TEST(GainShiftTest, TheID3v1TagAfterTheAudioIsCopiedEvenWhereItsTextReadsAsAFrame) {
    const Form form{.mpeg1 = true, .mono = false};
    const std::string frames = Frame(form, {10, 10, 10, 10}) + Frame(form, {20, 20, 20, 20});
    // A title that holds the header of a frame of the stream, at 32 kbit/s 104 bytes long, which
    // from the 25th byte of the tag would end exactly at the end of the file.
    std::string trailer = "TAG" + std::string(125, ' ');
    trailer.replace(24, 4, Header(3, 1, 0, false, false, false));
    const std::string input = frames + trailer;
    std::string output;
    std::string reason;
    const auto outcome = Shift(input, 5, output, reason);
    ASSERT_TRUE(outcome.has_value()) << reason;
    EXPECT_EQ(outcome->AudioFrames, 2u);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(output.substr(frames.size()), trailer);
    EXPECT_EQ(ReadBlocks(form, output.substr(417 + 4, 32)), Blocks(form, {25, 25, 25, 25}));
}

TEST(GainShiftTest, InputWithoutLayerThreeAudioIsRefused) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text", "This is a plain text file, not music.\n"},
        {"empty", ""},
        {"a tag only", fakes::ID3v2Builder().Version(3).Frame("TIT2", "Song").Build()},
        {"one sync word", std::string("\xFF\xFB\x90\x40", 4) + std::string(50, 'a')},
        {"Layer II frames",
         fakes::Mp3Audio('a', 5 * fakes::kLayer2Frames.length, fakes::kLayer2Frames)},
    };
    for (const auto& [what, input] : cases) {
        SCOPED_TRACE(what);
        std::string output;
        std::string reason;
        EXPECT_FALSE(Shift(input, 2, output, reason).has_value());
        EXPECT_EQ(reason, "it holds no MPEG Layer III audio");
    }
}

}  // namespace
