// Runs one piece of the converter's work on a file and prints how long it took, so that a script
// can time it and read its peak memory under /usr/bin/time.
// Usage: convert_bench convert SOURCE TARGET RATE CHANNELS KBPS [LUFS]
//        convert_bench shift SOURCE TARGET STEPS   (the source measured, then shifted, as a
//                                                  matched change does)
//        convert_bench measure FILE

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/ffmpeg/FfmpegAudioConverter.h"

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    audio::FfmpegAudioConverter converter;
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    std::string reason;
    host::LoudnessFigure figure;
    if (what == "convert" && (argc == 7 || argc == 8)) {
        host::ConvertRequest request;
        request.Source = argv[2];
        request.Target = argv[3];
        request.Format = {.SampleRate = std::atoi(argv[4]),
                          .Channels = std::atoi(argv[5]),
                          .BitrateKbps = std::atoi(argv[6])};
        if (argc == 8) {
            request.TargetLufs = std::atof(argv[7]);
        }
        const host::AudioResult result = converter.Convert(request);
        ok = result.Ok;
        reason = result.Reason;
        figure = result.Reached;
    } else if (what == "shift" && argc == 5) {
        const auto measured = converter.Measure(argv[2], reason, {}, nullptr);
        if (measured) {
            const host::AudioResult result =
                converter.ShiftGain(argv[2], *measured, argv[3], std::atoi(argv[4]), {}, nullptr);
            ok = result.Ok;
            reason = result.Reason;
            figure = result.Reached;
        }
    } else if (what == "measure" && argc == 3) {
        const auto measured = converter.Measure(argv[2], reason, {}, nullptr);
        ok = measured.has_value();
        figure = measured.value_or(figure);
    } else {
        std::fprintf(stderr, "usage: convert_bench convert|shift|measure ...\n");
        return 2;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!ok) {
        std::fprintf(stderr, "convert_bench: %s\n", reason.c_str());
        return 1;
    }
    std::printf("seconds %.3f lufs %.2f dbtp %.2f\n", took.count(), figure.IntegratedLufs,
                figure.TruePeakDbtp);
    return 0;
}
