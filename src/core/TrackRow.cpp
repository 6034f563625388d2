/*
 * Builds the track list's starting rows, one per slot; State keeps its default, Replaced.
 */
#include "core/TrackRow.h"

#include <cstddef>

namespace core {

std::array<TrackRow, kSlotCount> DesignRows() {
    std::array<TrackRow, kSlotCount> rows;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        rows[static_cast<std::size_t>(slot)].Stem = StemOf(slot);
        // Slot 0 reads "t1".
        rows[static_cast<std::size_t>(slot)].Caption = "t" + std::to_string(slot + 1);
    }
    return rows;
}

}  // namespace core
