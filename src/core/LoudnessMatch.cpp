/*
 * Turns a measured loudness and a target into a whole number of gain steps, capped by the true
 * peak, and words the outcome for the user.
 */
#include "core/LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// Nearest whole step with the peak ignored; negative when the file is louder than the target.
int WantedSteps(const host::LoudnessFigure& measured, double targetLufs) {
    return static_cast<int>(std::lround((targetLufs - measured.IntegratedLufs) / kGainStepDb));
}

}  // namespace

std::string MatchReport(const MatchedLoudness& match) {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "%s plays at %.1f LUFS, the stock track at %.1f LUFS; its true peak is "
        "%.1f dBTP.",
        match.PeakLimited ? "The true-peak ceiling held the new track back: it" : "The new track",
        match.Reached.IntegratedLufs, match.StockLufs, match.Reached.TruePeakDbtp);
    return text;
}

std::string UnmatchedReport(const std::string& reason) {
    return "The loudness was not matched: " + reason + ". The new track plays as loud as it is.";
}

bool PeakHoldsBack(const host::LoudnessFigure& measured, double targetLufs) {
    return GainSteps(measured, targetLufs) < WantedSteps(measured, targetLufs);
}

int GainSteps(const host::LoudnessFigure& measured, double targetLufs) {
    const int wanted = WantedSteps(measured, targetLufs);
    // Each step raises the peak as much as the loudness; a louder file must not clip in the game.
    const int most =
        static_cast<int>(std::floor((kPeakCeilingDbtp - measured.TruePeakDbtp) / kGainStepDb));
    // From -20 LUFS with a -4 dBTP peak to -14 LUFS, 4 steps are wanted but only 1 fits under the
    // ceiling. A peak already over the ceiling makes the cap negative, so the file is turned down.
    return std::min(wanted, most);
}

}  // namespace core
