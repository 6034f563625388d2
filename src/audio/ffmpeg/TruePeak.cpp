#include "TruePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace audio {
namespace {

// libebur128's interpolator: a windowed sinc of 49 taps, split into one phase per output sample,
// each phase keeping only the coefficients further than this from zero.
constexpr unsigned kTaps = 49;
constexpr double kAlmostZero = 0.000001;

// Two doubles, which every x86-64 processor adds and multiplies at once.
using Pair = double __attribute__((vector_size(16)));

Pair LoadPair(const double* at) {
    Pair pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

Pair Magnitude(Pair pair) {
    return pair < 0 ? -pair : pair;
}

// The highest magnitude of one phase's values over `count` samples from `x`, whose filter reaches
// back into the samples before it. Eight values at a time, in four pairs, keep the sums in
// registers; each is still its products added one by one in the phase's order, as libebur128 adds
// them.
double PhasePeak(const std::vector<double>& coefficients, const std::vector<std::size_t>& lags,
                 const double* x, std::size_t count) {
    constexpr std::size_t kPairs = 4;
    const std::size_t taps = coefficients.size();
    Pair highest{};
    std::size_t n = 0;
    for (; n + 2 * kPairs <= count; n += 2 * kPairs) {
        std::array<Pair, kPairs> sums{};
        for (std::size_t t = 0; t < taps; ++t) {
            const double c = coefficients[t];
            const double* from = x + n - lags[t];
            for (std::size_t k = 0; k < kPairs; ++k) {
                sums[k] += LoadPair(from + 2 * k) * c;
            }
        }
        for (const Pair& sum : sums) {
            const Pair magnitude = Magnitude(sum);
            highest = magnitude > highest ? magnitude : highest;
        }
    }
    double best = std::max(highest[0], highest[1]);
    for (; n < count; ++n) {
        double sum = 0;
        for (std::size_t t = 0; t < taps; ++t) {
            sum += x[n - lags[t]] * coefficients[t];
        }
        best = std::max(best, std::abs(sum));
    }
    return best;
}

}  // namespace

TruePeakMeter::TruePeakMeter(int channels, unsigned long rate)
    : m_channels(static_cast<std::size_t>(std::max(channels, 0))) {
    const unsigned factor = rate < 96000 ? 4 : rate < 192000 ? 2 : 0;
    if (factor != 0) {
        m_phases.resize(factor);
        // The same expressions as libebur128's, so that each coefficient is the same double.
        for (unsigned j = 0; j < kTaps; ++j) {
            const double m = static_cast<double>(j) - static_cast<double>(kTaps - 1) / 2.0;
            double c = 1.0;
            if (std::fabs(m) > kAlmostZero) {
                c = std::sin(m * std::numbers::pi / factor) / (m * std::numbers::pi / factor);
            }
            c *= 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (kTaps - 1)));
            if (std::fabs(c) > kAlmostZero) {
                Phase& phase = m_phases[j % factor];
                phase.Coefficients.push_back(c);
                phase.Lags.push_back(j / factor);
                m_reach = std::max<std::size_t>(m_reach, j / factor);
            }
        }
    }
    for (Channel& channel : m_channels) {
        channel.Samples.assign(m_reach, 0.0);
    }
}

void TruePeakMeter::Add(int channel, const float* samples, std::size_t count) {
    Channel& into = m_channels[static_cast<std::size_t>(channel)];
    for (std::size_t i = 0; i < count; ++i) {
        into.SamplePeak = std::max(into.SamplePeak, std::abs(static_cast<double>(samples[i])));
    }
    if (m_phases.empty() || count == 0) {
        return;
    }
    into.Samples.resize(m_reach + count);
    double* x = into.Samples.data() + m_reach;
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = samples[i];
    }
    for (const Phase& phase : m_phases) {
        into.Interpolated =
            std::max(into.Interpolated, PhasePeak(phase.Coefficients, phase.Lags, x, count));
    }
    // The last samples stay for the next block's filter to reach back into.
    std::copy(x + count - m_reach, x + count, into.Samples.begin());
}

double TruePeakMeter::Peak() const {
    double peak = 0;
    for (const Channel& channel : m_channels) {
        // Rounding to float keeps the order of values, so the highest sum rounded is the highest
        // of the rounded sums that libebur128 compares.
        const double interpolated = static_cast<float>(channel.Interpolated);
        peak = std::max({peak, interpolated, channel.SamplePeak});
    }
    return peak;
}

}  // namespace audio
