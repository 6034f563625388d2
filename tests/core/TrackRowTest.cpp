/*
 * Checks that design rows follow slot order, each holding the catalogue's stem for its index.
 */
#include "core/TrackRow.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "core/Catalogue.h"

namespace {

TEST(DesignRowsTest, RowsCarryTheirStemsAndDesignCaptions) {
    const auto rows = core::DesignRows();
    EXPECT_EQ(rows[0].Caption, "t1");
    // Captions count from one, so index 19 reads t20.
    EXPECT_EQ(rows[19].Caption, "t20");
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        EXPECT_EQ(rows[static_cast<std::size_t>(slot)].Stem, core::StemOf(slot));
    }
}

}  // namespace
