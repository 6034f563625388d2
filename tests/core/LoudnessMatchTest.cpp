#include "core/LoudnessMatch.h"

#include <gtest/gtest.h>

#include "host/AudioConverter.h"

namespace {

TEST(GainStepsTest, RoundsToWholeStepsAndKeepsThePeakUnderTheCeiling) {
    const struct {
        host::LoudnessFigure measured;
        double target;
        int steps;
    } cases[] = {
        {{-20.0, -10.0}, -14.0, 4},    // 6 dB up
        {{-20.0, -10.0}, -19.3, 0},    // 0.7 dB: nearer no step than one
        {{-20.0, -10.0}, -19.2, 1},    // 0.8 dB: nearer one step
        {{-10.0, -0.2}, -16.0, -4},    // 6 dB down
        {{-20.0, -2.0}, -14.0, 0},     // its peak allows no step up
        {{-20.0, 0.5}, -20.0, -1},     // a clipping peak is brought under the ceiling
        {{-20.0, -2.6}, -10.0, 1},     // one step brings the peak to -1.09 dBTP
        {{-20.0, -2.5}, -10.0, 0},     // one step would bring it to -0.99 dBTP
        {{-30.0, -20.0}, -14.22, 10},  // 15.78 dB: 10 steps miss by 0.73 LU, 11 by 0.78
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(core::GainSteps(c.measured, c.target), c.steps);
    }
}

}  // namespace
