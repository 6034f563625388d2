#pragma once

#include <cstdint>
#include <optional>

#include "host/LoudnessFigure.h"

namespace host {

// The loudness of each slot's stock track, measured once and kept: a stock file is the same file
// for as long as its size is, so the figure is kept by slot and the stock file's size.
class StockFigures {
public:
    virtual ~StockFigures() = default;

    // The figure kept for slot `slot` (0..19) whose stock file is `stockSize` bytes, if any.
    virtual std::optional<LoudnessFigure> Find(int slot, std::uint64_t stockSize) = 0;

    // Keeps `figure` for that slot and size. A figure that cannot be kept is measured again next
    // time, so a failure is not reported.
    virtual void Keep(int slot, std::uint64_t stockSize, const LoudnessFigure& figure) = 0;
};

}  // namespace host
