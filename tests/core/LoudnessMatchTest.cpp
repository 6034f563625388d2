#include "core/LoudnessMatch.h"

#include <gtest/gtest.h>

#include "host/AudioConverter.h"

namespace {

TEST(GainStepsTest, RoundsToWholeStepsAndKeepsThePeakUnderTheCeiling) {
    const struct {
        host::LoudnessFigure measured;
        double target;
        int steps;
        bool held = false;  // the ceiling, not the target, decides
    } cases[] = {
        {{-20.0, -10.0}, -14.0, 4},       // 6 dB up
        {{-20.0, -10.0}, -19.3, 0},       // 0.7 dB: nearer no step than one
        {{-20.0, -10.0}, -19.2, 1},       // 0.8 dB: nearer one step
        {{-10.0, -0.2}, -16.0, -4},       // 6 dB down
        {{-20.0, -2.0}, -14.0, 0, true},  // its peak allows no step up
        {{-20.0, 0.5}, -20.0, -1, true},  // a clipping peak is brought under the ceiling
        {{-20.0, -2.6}, -10.0, 1, true},  // one step brings the peak to -1.09 dBTP
        {{-20.0, -2.5}, -10.0, 0, true},  // one step would bring it to -0.99 dBTP
        {{-30.0, -20.0}, -14.22, 10},     // 15.78 dB: 10 steps miss by 0.73 LU, 11 by 0.78
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(core::GainSteps(c.measured, c.target), c.steps);
        EXPECT_EQ(core::PeakHoldsBack(c.measured, c.target), c.held);
    }
}

TEST(MatchReportTest, SaysWhereTheMatchLandedAndWhenTheCeilingHeldItBack) {
    core::MatchedLoudness match{.StockLufs = -14.0, .Reached = {-15.26, -1.04}};
    EXPECT_EQ(core::MatchReport(match),
              "The new track plays at -15.3 LUFS, the stock track at -14.0 LUFS; its true peak is "
              "-1.0 dBTP.");
    match.PeakLimited = true;
    EXPECT_EQ(core::MatchReport(match),
              "The true-peak ceiling held the new track back: it plays at -15.3 LUFS, the stock "
              "track at -14.0 LUFS; its true peak is -1.0 dBTP.");
    EXPECT_EQ(core::UnmatchedReport(host::kSilentReason),
              "The loudness was not matched: it is silent, so it has no loudness to measure. The "
              "new track plays as loud as it is.");
}

}  // namespace
