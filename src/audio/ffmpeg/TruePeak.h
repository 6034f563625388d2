#pragma once

#include <cstddef>
#include <vector>

namespace audio {

// The true peak of a stream of float samples as libebur128 1.2 finds it, to the last bit: each
// channel oversampled by its polyphase interpolator (49 taps, four times under 96 kHz, twice
// under 192 kHz, not at all above), and the highest of those values and the samples themselves.
// It reads planar samples as the decoder gives them and runs each phase of the filter over a whole
// block, where libebur128 walks interleaved samples one at a time through a ring, which made its
// true peak take three quarters of a measurement. The sums are the same products added in the same
// order in double, rounded to float as libebur128 rounds them, so the two agree exactly; a test
// holds them to that.
class TruePeakMeter {
public:
    TruePeakMeter(int channels, unsigned long rate);

    // Adds the next `count` samples of `channel`; each channel's samples follow on from its last.
    void Add(int channel, const float* samples, std::size_t count);

    // The highest true peak of any channel so far, in linear full scale.
    double Peak() const;

private:
    // One phase of the interpolator: its coefficients, each with how many samples back it reaches.
    struct Phase {
        std::vector<double> Coefficients;
        std::vector<std::size_t> Lags;
    };

    struct Channel {
        // The last samples before the block at hand, as many as the filter reaches back, then the
        // block: the samples as the interpolator takes them.
        std::vector<double> Samples;
        double Interpolated = 0;  // the highest magnitude of the interpolated values
        double SamplePeak = 0;
    };

    std::vector<Phase> m_phases;
    std::size_t m_reach = 0;
    std::vector<Channel> m_channels;
};

}  // namespace audio
