#include "core/LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace core {

std::string MatchReport(const MatchedLoudness& match) {
    char text[160];
    std::snprintf(
        text, sizeof text,
        "The new track plays at %.1f LUFS, the stock track at %.1f LUFS; its true peak is "
        "%.1f dBTP.",
        match.Reached.IntegratedLufs, match.StockLufs, match.Reached.TruePeakDbtp);
    return text;
}

int GainSteps(const host::LoudnessFigure& measured, double targetLufs) {
    const int wanted =
        static_cast<int>(std::lround((targetLufs - measured.IntegratedLufs) / kGainStepDb));
    // Each step raises the peak as much as the loudness; a louder file must not clip in the game.
    const int most =
        static_cast<int>(std::floor((kPeakCeilingDbtp - measured.TruePeakDbtp) / kGainStepDb));
    return std::min(wanted, most);
}

}  // namespace core
