#include "audio/ffmpeg/TruePeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <ebur128.h>
}

namespace {

// Planar samples, one vector a channel.
using Planes = std::vector<std::vector<float>>;

// libebur128's true peak of `planes` at `rate`, the highest of its channels, fed interleaved in
// blocks of 4,410 frames as a decoder hands them.
double Libebur128Peak(const Planes& planes, unsigned long rate) {
    const auto channels = static_cast<unsigned>(planes.size());
    ebur128_state* state = ebur128_init(channels, rate, EBUR128_MODE_TRUE_PEAK);
    EXPECT_NE(state, nullptr);
    const std::size_t frames = planes[0].size();
    std::vector<float> interleaved(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            interleaved[i * channels + c] = planes[c][i];
        }
    }
    for (std::size_t at = 0; at < frames; at += 4410) {
        EXPECT_EQ(ebur128_add_frames_float(state, interleaved.data() + at * channels,
                                           std::min<std::size_t>(4410, frames - at)),
                  EBUR128_SUCCESS);
    }
    double peak = 0;
    for (unsigned c = 0; c < channels; ++c) {
        double channelPeak = 0;
        ebur128_true_peak(state, c, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    ebur128_destroy(&state);
    return peak;
}

// The meter's peak of `planes`, fed in blocks of the sizes `blocks` in turn, again and again: the
// filter's reach back across a block's start is what uneven blocks try.
double MeterPeak(const Planes& planes, unsigned long rate, const std::vector<std::size_t>& blocks) {
    audio::TruePeakMeter meter(static_cast<int>(planes.size()), rate);
    const std::size_t frames = planes[0].size();
    std::size_t next = 0;
    for (std::size_t at = 0; at < frames; next = (next + 1) % blocks.size()) {
        const std::size_t count = std::min(blocks[next], frames - at);
        for (std::size_t c = 0; c < planes.size(); ++c) {
            meter.Add(static_cast<int>(c), planes[c].data() + at, count);
        }
        at += count;
    }
    return meter.Peak();
}

double SamplePeak(const Planes& planes) {
    double peak = 0;
    for (const auto& plane : planes) {
        for (float sample : plane) {
            peak = std::max(peak, std::abs(static_cast<double>(sample)));
        }
    }
    return peak;
}

// `channels` channels of `frames` samples, each sample given by `sample(channel, index)`.
Planes Signal(int channels, std::size_t frames,
              const std::function<float(int, std::size_t)>& sample) {
    Planes planes(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < frames; ++i) {
            planes[static_cast<std::size_t>(c)][i] = sample(c, i);
        }
    }
    return planes;
}

// Noise from a fixed seed, uniform in [-1, 1).
struct Noise {
    std::uint32_t state = 12345;
    float operator()() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

float Sine(double amplitude, double frequency, double rate, std::size_t i, double phase = 0) {
    return static_cast<float>(
        amplitude *
        std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate + phase));
}

struct Case {
    const char* name;
    unsigned long rate;
    Planes planes;
    // How far the true peak lies over the highest sample at least: 1 where it may lie on one.
    double overSamplePeak;
};

std::vector<Case> Cases() {
    Noise noise;
    Noise quiet{.state = 99};
    return {
        {.name = "a quiet stereo sine",
         .rate = 44100,
         .planes =
             Signal(2, 100000, [](int c, std::size_t i) { return Sine(0.006, 330 + c, 44100, i); }),
         .overSamplePeak = 1},
        // A quarter of the rate at 45 degrees: every sample at 0.707 of the wave's crest, so the
        // true peak stands 3 dB over the samples.
        {.name = "a quarter-rate sine between its samples",
         .rate = 48000,
         .planes = Signal(
             2, 48000,
             [](int, std::size_t i) { return Sine(0.9, 12000, 48000, i, std::numbers::pi / 4); }),
         .overSamplePeak = 1.35},
        // Clipped hard at full scale: the square edges ring past it between the samples.
        {.name = "a sine clipped at full scale",
         .rate = 44100,
         .planes = Signal(2, 60000,
                          [](int c, std::size_t i) {
                              return std::clamp(Sine(3, 997 + 3 * c, 44100, i), -1.0f, 1.0f);
                          }),
         .overSamplePeak = 1.03},
        {.name = "loud noise in 5.1",
         .rate = 48000,
         .planes =
             Signal(6, 30011, [&](int c, std::size_t) { return noise() * (1.0f - 0.1f * c); }),
         .overSamplePeak = 1},
        {.name = "a mono tone at 22.05 kHz",
         .rate = 22050,
         .planes =
             Signal(1, 20000, [](int, std::size_t i) { return Sine(0.4, 5000, 22050, i, 1); }),
         .overSamplePeak = 1},
        {.name = "noise at 96 kHz, oversampled twice",
         .rate = 96000,
         .planes = Signal(2, 50000, [&](int, std::size_t) { return 0.5f * noise(); }),
         .overSamplePeak = 1},
        {.name = "noise at 192 kHz, not oversampled",
         .rate = 192000,
         .planes = Signal(2, 50000, [&](int, std::size_t) { return 0.5f * noise(); }),
         .overSamplePeak = 1},
        // Samples too small for a normal float among barely larger ones: each one counts.
        {.name = "quiet noise with subnormal samples",
         .rate = 44100,
         .planes = Signal(
             2, 40000,
             [&](int, std::size_t i) { return i % 3 == 0 ? quiet() * FLT_MIN : quiet() * 1e-37f; }),
         .overSamplePeak = 1},
        {.name = "silence",
         .rate = 44100,
         .planes = Planes(2, std::vector<float>(5000)),
         .overSamplePeak = 1},
    };
}

TEST(TruePeakTest, FindsLibebur128sTruePeakToTheLastBitWhateverTheBlocks) {
    const std::vector<std::vector<std::size_t>> splits = {
        {4096}, {1}, {7, 3, 1000, 12, 13, 2}, {16384}};
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const double reference = Libebur128Peak(c.planes, c.rate);
        for (const auto& blocks : splits) {
            SCOPED_TRACE("first block of " + std::to_string(blocks[0]));
            EXPECT_EQ(MeterPeak(c.planes, c.rate, blocks), reference);
        }
        // The cases stand for what they are named: a true peak over the samples where one lies
        // between them, so that a meter that looked only at the samples would fail above.
        EXPECT_GE(reference, SamplePeak(c.planes) * c.overSamplePeak);
    }
}

TEST(TruePeakTest, AChannelsPeakIsItsOwnAndTheHighestIsTold) {
    // A loud left channel and a quiet right one: the right's samples never reach back into the
    // left's filter.
    const Planes planes = Signal(2, 10000, [](int c, std::size_t i) {
        return Sine(c == 0 ? 0.8 : 0.1, 11025, 44100, i, std::numbers::pi / 4);
    });
    audio::TruePeakMeter meter(2, 44100);
    meter.Add(1, planes[1].data(), planes[1].size());
    const double right = meter.Peak();
    EXPECT_GT(right, 0.09);
    EXPECT_LT(right, 0.11);
    meter.Add(0, planes[0].data(), planes[0].size());
    EXPECT_EQ(meter.Peak(), Libebur128Peak(planes, 44100));
    EXPECT_GT(meter.Peak(), 0.79);
}

}  // namespace
