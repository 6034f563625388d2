/*
 * Renders the same lines in two forms, a fixed-width table and a JSON array. Both take their
 * figures through Lufs and Peak, which pass a missing measurement on as an empty optional, and
 * format them through Number, which puts the caller's placeholder in its place. Slots count from 0
 * in the data and from 1 in the output.
 */
#include "app/LoudnessReport.h"

#include <cstdio>

namespace app {

namespace {

// A figure with `decimals` decimals, right-aligned in `width`; `missing` when there is none.
std::string Number(const std::optional<double>& value, int decimals, int width,
                   const char* missing) {
    char text[32];
    if (value) {
        // Width 0 adds no padding, which is how the JSON gets bare numbers.
        std::snprintf(text, sizeof text, "%*.*f", width, decimals, *value);
    } else {
        std::snprintf(text, sizeof text, "%*s", width, missing);
    }
    return text;
}

std::optional<double> Lufs(const std::optional<host::LoudnessFigure>& figure) {
    return figure ? std::optional(figure->IntegratedLufs) : std::nullopt;
}

std::optional<double> Peak(const std::optional<host::LoudnessFigure>& figure) {
    return figure ? std::optional(figure->TruePeakDbtp) : std::nullopt;
}

}  // namespace

std::string LoudnessTable(const std::vector<LoudnessLine>& lines) {
    std::string out = "#     LUFS   dBTP  stock LUFS\n";
    for (const LoudnessLine& line : lines) {
        char slot[16];
        std::snprintf(slot, sizeof slot, "%02d", line.Slot + 1);
        out += std::string(slot) + "  " + Number(Lufs(line.Music), 1, 6, "-") + " " +
               Number(Peak(line.Music), 1, 6, "-") + "  " + Number(Lufs(line.Stock), 1, 10, "-") +
               "\n";
    }
    return out;
}

std::string LoudnessJson(const std::vector<LoudnessLine>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LoudnessLine& line = lines[i];
        // The comma goes before every element but the first, so none trails the last one.
        out += std::string(i ? ",\n " : "\n ") + "{\"slot\": " + std::to_string(line.Slot + 1) +
               ", \"lufs\": " + Number(Lufs(line.Music), 2, 0, "null") +
               ", \"peak\": " + Number(Peak(line.Music), 2, 0, "null") +
               ", \"stock\": " + Number(Lufs(line.Stock), 2, 0, "null") + "}";
    }
    // An empty list gives "[]" on one line.
    return out + (lines.empty() ? "]\n" : "\n]\n");
}

}  // namespace app
