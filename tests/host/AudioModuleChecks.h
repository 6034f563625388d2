#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/AudioConverter.h"

// What both platforms' module tests ask of the converter a module gives, over the real tone.

namespace checks {

// Measures `tone`, then converts it to `target` at a loudness: texts, the optional target and the
// progress callback cross into the module and back.
inline void ExpectTheToneMeasuredAndConverted(host::AudioConverter& converter,
                                              const std::string& tone, const std::string& target) {
    std::string reason;
    const auto figure = converter.Measure(tone, reason, {}, nullptr);
    ASSERT_TRUE(figure.has_value()) << reason;
    // The tone is a sine of amplitude 12000 / 32768: -8.7 dB at its peak.
    EXPECT_NEAR(figure->TruePeakDbtp, -8.7, 0.5);

    host::ConvertRequest request;
    request.Source = tone;
    request.Target = target;
    request.Format = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    request.TargetLufs = -20;
    double last = -1;
    request.Progress = [&last](double done) { last = done; };
    const host::AudioResult result = converter.Convert(request);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_NEAR(result.Reached.IntegratedLufs, -20, 0.5);
    EXPECT_EQ(last, 1.0);
}

// A converter whose module `broken` is a file that is no module: it is offered, and a call gives
// the module's name and then the system loader's own words.
inline void ExpectRefusedWithTheLoadersWords(host::AudioConverter& converter,
                                             const std::string& broken, const std::string& tone) {
    EXPECT_TRUE(converter.Available());
    std::string reason;
    EXPECT_FALSE(converter.Measure(tone, reason, {}, nullptr).has_value());
    const std::string start = "the audio converter " + broken + " could not be loaded: ";
    EXPECT_EQ(reason.rfind(start, 0), 0u) << reason;
    EXPECT_GT(reason.size(), start.size()) << reason;
}

}  // namespace checks
