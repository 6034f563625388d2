#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/LoudnessFigure.h"

namespace app {

// One slot's line of the loudness command: its music file's figure and its stock track's, each
// missing when it could not be measured.
struct LoudnessLine {
    int Slot = 0;  // 0..19
    std::optional<host::LoudnessFigure> Music;
    std::optional<host::LoudnessFigure> Stock;
};

// The lines as a table under a header naming its columns, figures with one decimal and "-" for
// a missing one.
std::string LoudnessTable(const std::vector<LoudnessLine>& lines);

// The lines as a JSON array of {"slot", "lufs", "peak", "stock"}, null for a missing figure.
std::string LoudnessJson(const std::vector<LoudnessLine>& lines);

}  // namespace app
