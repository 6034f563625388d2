#pragma once

#include <array>
#include <string>

#include "core/Catalogue.h"

namespace core {

// Whether a slot holds its stock track, as its name tells.
enum class SlotState { Stock, Replaced };

// One row of the track list: the number label's stem, and the name label's caption and state.
// A row that start-up has not named yet counts as replaced, as any state but stock does.
struct TrackRow {
    std::string Stem;
    std::string Caption;
    SlotState State = SlotState::Replaced;
};

// The rows as the window is designed: each number label carries its slot's stem, each name label
// the caption "t1" .. "t20" until start-up names it.
std::array<TrackRow, kSlotCount> DesignRows();

}  // namespace core
