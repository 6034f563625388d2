#pragma once

#include <cstdint>

#include "core/TrackRow.h"

namespace core {

// Row colours, as Windows COLORREF values laid out 0x00BBGGRR.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kBlue = 0xFF0000;

// The text colour of a row's name: blue while the row is previewed, else black for a stock slot
// and red for a replaced one, so a row that stops playing shows its state again.
constexpr std::uint32_t RowColour(core::SlotState state, bool previewed) {
    if (previewed) {
        return kBlue;
    }
    return state == core::SlotState::Stock ? kBlack : kRed;
}

}  // namespace core
