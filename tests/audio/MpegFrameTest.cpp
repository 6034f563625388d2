/*
 * Checks the decoding of four-byte MPEG audio frame headers and the list of Layer III bit rates
 * for a sample rate. Tables of literal headers pin down each decoded field and the refusals, with
 * expected values written out by hand rather than computed. A sweep over the possible Layer III
 * headers then proves a bound on the frame length that a few examples could not. The tests share
 * no state beyond a small cast helper, so they can run in any order.
 */
#include "audio/MpegFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using audio::MpegFrameHeader;

// The pointer borrows the string's own storage, so the string must outlive its use. Callers here
// pass four bytes, the size of a whole header.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(MpegFrameTest, ReadsEveryFieldOfTheHeadersOfEachVersionAndLayer) {
    struct Case {
        const char* what;
        std::string bytes;
        MpegFrameHeader expected;
    };
    const std::vector<Case> cases = {
        {"MPEG-1 Layer III 128 kbit/s 44.1 kHz stereo",
         std::string("\xFF\xFB\x90\x40", 4),
         {.Layer = 3,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 44100,
          .Channels = 2,
          .BitrateKbps = 128,
          .Length = 417,
          .SideInfo = 32,
          .Granules = 2}},
        {"padded and protected",
         std::string("\xFF\xFA\x92\x40", 4),
         {.Layer = 3,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = true,
          .SampleRate = 44100,
          .Channels = 2,
          .BitrateKbps = 128,
          .Length = 418,
          .SideInfo = 32,
          .Granules = 2}},
        {"MPEG-1 Layer III 320 kbit/s 48 kHz mono",
         std::string("\xFF\xFB\xE4\xC0", 4),
         {.Layer = 3,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 48000,
          .Channels = 1,
          .BitrateKbps = 320,
          .Length = 960,
          .SideInfo = 17,
          .Granules = 2}},
        {"MPEG-1 Layer III 320 kbit/s 32 kHz, the longest frame",
         std::string("\xFF\xFB\xE8\x00", 4),
         {.Layer = 3,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 32000,
          .Channels = 2,
          .BitrateKbps = 320,
          .Length = 1440,
          .SideInfo = 32,
          .Granules = 2}},
        {"MPEG-2 Layer III 64 kbit/s 22.05 kHz mono",
         std::string("\xFF\xF3\x80\xC0", 4),
         {.Layer = 3,
          .Version = 20,
          .Mpeg1 = false,
          .HasCrc = false,
          .SampleRate = 22050,
          .Channels = 1,
          .BitrateKbps = 64,
          .Length = 208,
          .SideInfo = 9,
          .Granules = 1}},
        {"MPEG-2.5 Layer III 8 kbit/s 8 kHz stereo",
         std::string("\xFF\xE3\x18\x40", 4),
         {.Layer = 3,
          .Version = 25,
          .Mpeg1 = false,
          .HasCrc = false,
          .SampleRate = 8000,
          .Channels = 2,
          .BitrateKbps = 8,
          .Length = 72,
          .SideInfo = 17,
          .Granules = 1}},
        {"MPEG-1 Layer II 160 kbit/s 44.1 kHz, no side information of Layer III's",
         std::string("\xFF\xFD\x90\x40", 4),
         {.Layer = 2,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 44100,
          .Channels = 2,
          .BitrateKbps = 160,
          .Length = 522,
          .SideInfo = 0,
          .Granules = 0}},
        {"MPEG-1 Layer I 288 kbit/s 44.1 kHz, counted in four-byte slots",
         std::string("\xFF\xFF\x90\x40", 4),
         {.Layer = 1,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 44100,
          .Channels = 2,
          .BitrateKbps = 288,
          .Length = 312,
          .SideInfo = 0,
          .Granules = 0}},
        {"MPEG-1 Layer I 32 kbit/s 32 kHz",
         std::string("\xFF\xFF\x18\x00", 4),
         {.Layer = 1,
          .Version = 10,
          .Mpeg1 = true,
          .HasCrc = false,
          .SampleRate = 32000,
          .Channels = 2,
          .BitrateKbps = 32,
          .Length = 48,
          .SideInfo = 0,
          .Granules = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MpegFrameHeader> header = audio::ParseFrameHeader(Bytes(c.bytes));
        // Stops the test here on a refused header, since the checks below dereference the
        // optional.
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->Layer, c.expected.Layer);
        EXPECT_EQ(header->Version, c.expected.Version);
        EXPECT_EQ(header->Mpeg1, c.expected.Mpeg1);
        EXPECT_EQ(header->HasCrc, c.expected.HasCrc);
        EXPECT_EQ(header->SampleRate, c.expected.SampleRate);
        EXPECT_EQ(header->Channels, c.expected.Channels);
        EXPECT_EQ(header->BitrateKbps, c.expected.BitrateKbps);
        EXPECT_EQ(header->Length, c.expected.Length);
        EXPECT_EQ(header->SideInfo, c.expected.SideInfo);
        EXPECT_EQ(header->Granules, c.expected.Granules);
    }
}

TEST(MpegFrameTest, RefusesReservedFieldsFreeFormatAndBytesWithoutASyncWord) {
    // Several rows change a single byte of FF FB 90 40, which the test above accepts, so the
    // refusal can only come from that field. For example, 9C sets both sample-rate bits, 42 sets
    // the emphasis bits to 2, and 7B clears the top bit of the second byte, leaving the sync word
    // incomplete.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"reserved version", std::string("\xFF\xEB\x90\x00", 4)},
        {"reserved layer", std::string("\xFF\xF9\x90\x00", 4)},
        {"free-format bit rate", std::string("\xFF\xFB\x00\x40", 4)},
        {"bit-rate index 15", std::string("\xFF\xFB\xF0\x40", 4)},
        {"sample-rate index 3", std::string("\xFF\xFB\x9C\x40", 4)},
        {"reserved emphasis", std::string("\xFF\xFB\x90\x42", 4)},
        {"no sync word", std::string("\xFF\x1B\x90\x00", 4)},
        {"a sync word one bit short", std::string("\xFF\x7B\x90\x40", 4)},
        {"text", "ID3x"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(audio::ParseFrameHeader(Bytes(bytes)).has_value());
    }
}

// The gain change reads and writes a Layer III frame's side information wherever a header says a
// frame is; every header the tables allow must leave room for it.
TEST(MpegFrameTest, EveryLayerThreeFrameHasRoomForItsHeaderCrcAndSideInformation) {
    // Counts the Layer III headers that were really checked, because the loops skip whatever the
    // parser refuses.
    int layer3 = 0;
    // The sync word is eleven set bits: the whole first byte and the top three bits of the second.
    // Starting at E0 therefore covers every header that has one, 32 * 256 * 256 in all.
    for (unsigned second = 0xE0; second <= 0xFF; ++second) {
        for (unsigned third = 0; third <= 0xFF; ++third) {
            for (unsigned fourth = 0; fourth <= 0xFF; ++fourth) {
                const unsigned char bytes[4] = {0xFF, static_cast<unsigned char>(second),
                                                static_cast<unsigned char>(third),
                                                static_cast<unsigned char>(fourth)};
                const std::optional<MpegFrameHeader> header = audio::ParseFrameHeader(bytes);
                if (!header || header->Layer != 3) {
                    continue;
                }
                ++layer3;
                // The sum is the four header bytes, two for the CRC if there is one, and the side
                // information. The tightest case is MPEG-2 stereo at 8 kbit/s and 24 kHz with a
                // CRC: 72 * 8000 / 24000 = 24 bytes of frame against 4 + 2 + 17 = 23.
                ASSERT_GE(header->Length, 4 + (header->HasCrc ? 2u : 0u) + header->SideInfo)
                    << std::hex << second << ' ' << third << ' ' << fourth;
            }
        }
    }
    // Without this, a parser that refused everything would pass the sweep.
    EXPECT_GT(layer3, 0);
}

TEST(MpegFrameTest, LayerThreeBitRatesGoBySampleRate) {
    struct Case {
        int sampleRate;
        std::size_t count;
        int lowest;
        int highest;
    };
    // The 14 rates are those of bit-rate indexes 1 to 14, as index 0 means free format and 15 is
    // not allowed. Sample rates from 32 kHz up take the MPEG-1 list and lower ones the MPEG-2
    // list. A rate that MPEG audio does not have, such as 44000, gives an empty list.
    const std::vector<Case> cases = {
        {.sampleRate = 48000, .count = 14, .lowest = 32, .highest = 320},
        {.sampleRate = 44100, .count = 14, .lowest = 32, .highest = 320},
        {.sampleRate = 32000, .count = 14, .lowest = 32, .highest = 320},
        {.sampleRate = 24000, .count = 14, .lowest = 8, .highest = 160},
        {.sampleRate = 22050, .count = 14, .lowest = 8, .highest = 160},
        {.sampleRate = 11025, .count = 14, .lowest = 8, .highest = 160},
        {.sampleRate = 8000, .count = 14, .lowest = 8, .highest = 160},
        {.sampleRate = 44000, .count = 0, .lowest = 0, .highest = 0},
        {.sampleRate = 0, .count = 0, .lowest = 0, .highest = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        const std::span<const int> rates = audio::Layer3Bitrates(c.sampleRate);
        ASSERT_EQ(rates.size(), c.count);
        // Calling front() or back() on an empty span is undefined, so the rows that expect no
        // rates end at the size check.
        if (!rates.empty()) {
            EXPECT_EQ(rates.front(), c.lowest);
            EXPECT_EQ(rates.back(), c.highest);
        }
    }
}

}  // namespace
