// The child process of the memory tests on Windows (fakes/ChildConversion.h): converts one file,
// then prints the peak of its working set in kilobytes and, on the next line, the result's
// reason. Exit status 0: converted; 1: refused.
// Usage: convert_child SOURCE TARGET RATE CHANNELS KBPS [LUFS]

#include <windows.h>
// psapi.h needs the types of windows.h before it.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/ffmpeg/FfmpegAudioConverter.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: convert_child SOURCE TARGET RATE CHANNELS KBPS [LUFS]\n", stderr);
        return 2;
    }
    host::ConvertRequest request;
    request.Source = argv[1];
    request.Target = argv[2];
    request.Format = {.SampleRate = std::atoi(argv[3]),
                      .Channels = std::atoi(argv[4]),
                      .BitrateKbps = std::atoi(argv[5])};
    if (argc > 6) {
        request.TargetLufs = std::atof(argv[6]);
    }
    audio::FfmpegAudioConverter converter;
    const host::AudioResult result = converter.Convert(request);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        std::fputs("0\nthe working set could not be read\n", stdout);
        return 2;
    }
    std::printf("%llu\n%s", static_cast<unsigned long long>(counters.PeakWorkingSetSize / 1024),
                result.Reason.c_str());
    return result.Ok ? 0 : 1;
}
