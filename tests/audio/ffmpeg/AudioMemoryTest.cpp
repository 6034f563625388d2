#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "audio/ffmpeg/AudioFixtures.h"
#include "audio/ffmpeg/FfmpegAudioConverter.h"
#include "fakes/ScratchFolder.h"

namespace {

// The peak resident memory, in kilobytes, of a process that converts `source`, loudness pass
// included, and nothing else. The parent holds no audio of its own, so the child's peak is the
// conversion's.
long ConversionPeakKilobytes(const std::string& source, const std::string& target) {
    const pid_t child = fork();
    if (child == 0) {
        audio::FfmpegAudioConverter converter;
        host::ConvertRequest request;
        request.Source = source;
        request.Target = target;
        request.Format = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
        request.TargetLufs = -16;
        _exit(converter.Convert(request).Ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the conversion failed";
    return usage.ru_maxrss;
}

TEST(AudioMemoryTest, ALongConversionTakesNoMoreMemoryThanAShortOne) {
    fakes::ScratchFolder scratch;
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

    const long shortPeak = ConversionPeakKilobytes(shortFile, scratch.In("short.mp3"));
    const long longPeak = ConversionPeakKilobytes(longFile, scratch.In("long.mp3"));
    EXPECT_LT(longPeak, 64 * 1024);
    // Twenty times the audio may cost a few buffers more, never a share of the file.
    EXPECT_LT(longPeak - shortPeak, 4 * 1024)
        << "short " << shortPeak << " KB, long " << longPeak << " KB";
}

}  // namespace
