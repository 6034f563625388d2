/*
 * Checks what the tool remembers through an in-memory settings store: the loudness matching switch
 * and the loudness figures measured for stock files. A figure also has a text form of two numbers
 * with a blank between them, written by FigureText and read by ParseFigureText. The later cases
 * hold these two to being exact inverses, while the reader still accepts an older spelling of the
 * same numbers.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fakes/MemorySettings.h"
#include "host/GameLocation.h"
#include "host/ToolSettings.h"

namespace {

TEST(ToolSettingsTest, LoudnessMatchingIsOffUntilStoredAndKeepsTheLastChoice) {
    fakes::MemorySettings settings;
    EXPECT_FALSE(host::ReadLoudnessMatching(settings.Store()));
    // Going on, off and on again makes each save replace the opposite value, so reading any stored
    // entry as "on" would fail.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        ASSERT_EQ(host::SaveLoudnessMatching(settings.Store(), on), 0);
        EXPECT_EQ(host::ReadLoudnessMatching(settings.Store()), on);
    }
    // The choice is the tool's own and leaves the game's entry alone.
    EXPECT_EQ(host::ReadInstallPath(settings.Store()), "");
}

TEST(ToolSettingsTest, AStoreThatRefusesWritesLeavesMatchingOff) {
    fakes::MemorySettings settings;
    settings.Registry().RefuseWritesBelow(fakes::kCurrentUserRoot);
    EXPECT_NE(host::SaveLoudnessMatching(settings.Store(), true), 0);
    EXPECT_FALSE(host::ReadLoudnessMatching(settings.Store()));
}

TEST(ToolSettingsTest, StockFiguresAreKeptBySlotAndStockSize) {
    fakes::MemorySettings settings;
    host::StoredStockFigures figures(settings.Store());
    EXPECT_FALSE(figures.Find(4, 1000).has_value());
    figures.Keep(4, 1000, {.IntegratedLufs = -17.256, .TruePeakDbtp = -0.5});
    // Same size as slot 4, other slot: a figure looked up by size alone would come back as -12.0
    // below.
    figures.Keep(5, 1000, {.IntegratedLufs = -12.0, .TruePeakDbtp = 0.25});
    const std::optional<host::LoudnessFigure> kept = figures.Find(4, 1000);
    ASSERT_TRUE(kept.has_value());
    // Kept as measured, not rounded: the same change gives the same bytes whether the figure was
    // measured just now or read back.
    EXPECT_EQ(kept->IntegratedLufs, -17.256);
    EXPECT_DOUBLE_EQ(kept->TruePeakDbtp, -0.5);
    EXPECT_DOUBLE_EQ(figures.Find(5, 1000)->IntegratedLufs, -12.0);
    // Another stock file of the slot is another file: its figure is measured anew.
    EXPECT_FALSE(figures.Find(4, 1001).has_value());
}

TEST(ToolSettingsTest, AFigureIsReadBackOnlyFromItsOwnForm) {
    const struct {
        const char* text;
        std::optional<double> lufs;
    } cases[] = {
        {"-18.25 -0.4", -18.25},
        {"3 1.5", 3.0},
        {"-23.123456789012344 -1e-07", -23.123456789012344},
        {"-18.25", std::nullopt},
        {"", std::nullopt},
        {"a b", std::nullopt},
        {"-18.25 -0.40 x", std::nullopt},
        {"-18,25 -0,40", std::nullopt},
        {"nan -1.00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<host::LoudnessFigure> figure = host::ParseFigureText(c.text);
        // Ends the test on a mismatch, so the expected value is read below only when there is one.
        ASSERT_EQ(figure.has_value(), c.lufs.has_value());
        if (figure) {
            EXPECT_DOUBLE_EQ(figure->IntegratedLufs, *c.lufs);
            // Accepted text must also be what the writer gives, hence "3" and not "3.0" in the
            // table.
            EXPECT_EQ(host::FigureText(*figure), c.text);
        }
    }
}

TEST(ToolSettingsTest, AFigureKeptEarlierWithTwoDecimalsIsStillRead) {
    // Not compared with FigureText as above: -0.40 reads as -0.4 and would be written with one
    // decimal.
    const std::optional<host::LoudnessFigure> figure = host::ParseFigureText("-18.25 -0.40");
    ASSERT_TRUE(figure.has_value());
    EXPECT_EQ(figure->IntegratedLufs, -18.25);
    EXPECT_EQ(figure->TruePeakDbtp, -0.4);
}

TEST(ToolSettingsTest, EveryFigureReadsBackAsExactlyTheOneKept) {
    // -31.000000000000004 is the double next to -31; fifteen significant digits would turn it into
    // -31.
    constexpr double kValues[] = {-23.0,
                                  -17.256,
                                  -0.1,
                                  -1e-7,
                                  0.3,
                                  -70.0,
                                  -5.9e-12,
                                  24.7e3,
                                  -0.0,
                                  -31.000000000000004,
                                  -14.35891234567891};
    for (const double lufs : kValues) {
        for (const double peak : kValues) {
            const host::LoudnessFigure kept{.IntegratedLufs = lufs, .TruePeakDbtp = peak};
            const std::string text = host::FigureText(kept);
            SCOPED_TRACE(text);
            const std::optional<host::LoudnessFigure> read = host::ParseFigureText(text);
            ASSERT_TRUE(read.has_value());
            // Exact comparison on purpose: EXPECT_DOUBLE_EQ allows a few units in the last place
            // and would take -31 for its neighbour.
            EXPECT_EQ(read->IntegratedLufs, lufs);
            EXPECT_EQ(read->TruePeakDbtp, peak);
        }
    }
}

}  // namespace
