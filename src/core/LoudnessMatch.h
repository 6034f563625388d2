#pragma once

#include <string>

#include "host/AudioConverter.h"

namespace core {

// The loudness steps of a lossless gain change that bring a file measured at `measured` closest to
// `targetLufs`, as far as its true peak stays at or under kPeakCeilingDbtp. A step of an MP3
// frame's global gain is a fourth root of two in amplitude: about 1.5 dB, 1.50515 dB exactly, and
// steps counted at 1.5 dB would pick the farther of two whole steps for some targets.
inline constexpr double kGainStepDb = 1.5051499783199060;
inline constexpr double kPeakCeilingDbtp = -1.0;
int GainSteps(const host::LoudnessFigure& measured, double targetLufs);

// What the last replacement's loudness matching came to, for the caller to report.
struct MatchedLoudness {
    double StockLufs = 0;
    host::LoudnessFigure Reached;
    bool PeakLimited = false;  // the true-peak ceiling held it under the stock track's loudness
};

// Whether the true-peak ceiling keeps GainSteps from the steps that would reach `targetLufs`.
bool PeakHoldsBack(const host::LoudnessFigure& measured, double targetLufs);

// Why a matched change went in unmatched, in one line: `reason` is the measure's.
std::string UnmatchedReport(const std::string& reason);

// The figures of a match in words, as the window's box and the terminal show them.
std::string MatchReport(const MatchedLoudness& match);

}  // namespace core
