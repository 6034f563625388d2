#pragma once

namespace host {

// A track's loudness: its integrated loudness (EBU R128) and its true peak.
struct LoudnessFigure {
    double IntegratedLufs = 0;
    double TruePeakDbtp = 0;
};

}  // namespace host
