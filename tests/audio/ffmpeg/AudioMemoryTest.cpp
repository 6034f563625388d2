#include <gtest/gtest.h>

#include <string>

#include "audio/ffmpeg/AudioFixtures.h"
#include "fakes/ChildConversion.h"
#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

// The memory a conversion may take, whatever the file: the converter streams through it.
constexpr long kLimitKilobytes = 64 * 1024;

using fakes::ChildConversion;
using fakes::ConvertInChild;

const host::StreamFormat kStereo{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
const host::StreamFormat kLowMono{.SampleRate = 8000, .Channels = 1, .BitrateKbps = 32};

TEST(AudioMemoryTest, ALongConversionTakesNoMoreMemoryThanAShortOne) {
    ScratchFolder scratch;
    const std::string shortFile = scratch.In("short.flac");
    const std::string longFile = scratch.In("long.flac");
    // Noise under a sine, so that the encoder and the meter have real work on every frame.
    auto make = [](const std::string& path, int seconds) {
        const std::string d = std::to_string(seconds);
        fixtures::Shell(
            "ffmpeg -nostdin -v error -y -filter_complex "
            "'anoisesrc=c=pink:a=0.05:r=48000:d=" +
            d + ":seed=2[n];" + "sine=f=330:r=48000:d=" + d +
            "[s];[n][s]amix=inputs=2' -ac 2 -c:a flac " + fixtures::Quoted(path));
    };
    make(shortFile, 30);
    make(longFile, 600);

    const ChildConversion shortRun =
        ConvertInChild(shortFile, scratch.In("short.mp3"), kStereo, -16);
    const ChildConversion longRun = ConvertInChild(longFile, scratch.In("long.mp3"), kStereo, -16);
    ASSERT_TRUE(shortRun.ok) << shortRun.reason;
    ASSERT_TRUE(longRun.ok) << longRun.reason;
    EXPECT_LT(longRun.peakKilobytes, kLimitKilobytes);
    // Twenty times the audio may cost a few buffers more, never a share of the file.
    EXPECT_LT(longRun.peakKilobytes - shortRun.peakKilobytes, 4 * 1024)
        << "short " << shortRun.peakKilobytes << " KB, long " << longRun.peakKilobytes << " KB";
}

TEST(AudioMemoryTest, TheFormsAtTheBoundsConvertWithinTheLimit) {
    struct Case {
        const char* name;
        fixtures::Wav wav;
        host::StreamFormat stock;
    };
    ScratchFolder scratch;
    // Added one by one: GCC 12 takes a list of such cases for one whose strings may be unset.
    std::vector<Case> cases;
    // 8-bit samples in blocks of 65,535 bytes come from the decoder 65,535 at a time, each of
    // which the resampler makes 44 of.
    cases.push_back({"1 kHz in the longest blocks",
                     {.rate = 1000,
                      .channels = 1,
                      .bits = 8,
                      .blockAlign = 65535,
                      .samples = std::string(65535 * 3, '\x90')},
                     kStereo});
    cases.push_back({"768 kHz to 8 kHz",
                     {.rate = 768000, .samples = fixtures::SineSamples(768000, 2, 3)},
                     kLowMono});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = scratch.In("edge.wav");
        fixtures::WriteWav(source, c.wav);
        const ChildConversion run = ConvertInChild(source, scratch.In("edge.mp3"), c.stock, -16);
        EXPECT_TRUE(run.ok) << run.reason;
        EXPECT_LT(run.peakKilobytes, kLimitKilobytes);
    }
}

TEST(AudioMemoryTest, AHostileFormIsRefusedWithinTheLimit) {
    struct Case {
        std::uint32_t rate;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {1, "it declares a sample rate of 1 Hz"},
        {536915012, "it declares a sample rate of 536915012 Hz"},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string source = scratch.In("hostile.wav");
        fixtures::WriteWav(source, {.rate = c.rate, .samples = std::string(352800 * 4, '\x20')});
        const std::string target = scratch.In("hostile.mp3");
        const ChildConversion run = ConvertInChild(source, target, kStereo, std::nullopt);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.reason, c.reason);
        EXPECT_LT(run.peakKilobytes, kLimitKilobytes);
        EXPECT_FALSE(ScratchFolder::Exists(target));
    }
}

// A file that declares no length is converted until it passes 6 hours, so this one encodes six
// hours of audio (at the lowest rate, to take less time) before it is stopped.
TEST(AudioMemoryTest, AFileThatRunsPastSixHoursIsStoppedThereWithinTheLimit) {
    ScratchFolder scratch;
    const std::string source = scratch.In("endless.wav");
    fixtures::WriteEndlessWav(source);
    const ChildConversion run =
        ConvertInChild(source, scratch.In("endless.mp3"), kLowMono, std::nullopt);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.reason, "it holds more than 6 hours of audio");
    EXPECT_LT(run.peakKilobytes, kLimitKilobytes);
}

}  // namespace
