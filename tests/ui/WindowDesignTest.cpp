// The design's own measures: text widths in the design font, the distance of a family's widths
// from it, and what a screen reader hears of a row.
#include "ui/WindowDesign.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowDesignTest, TextWidthsAddTheDesignFontsCharacters) {
    struct Case {
        const char* text;
        ui::FontStyle style;
        int width;
    };
    // "i" and "l" are 2 pixels, the blank 3, "W" and "@" 11, "~" (the table's last) 7; bold adds
    // a pixel to each character. A byte outside the table counts as the widest character.
    const Case cases[] = {
        {"", ui::FontStyle::Regular, 0},          {"il", ui::FontStyle::Regular, 4},
        {"il", ui::FontStyle::Italic, 4},         {"il", ui::FontStyle::Bold, 6},
        {" W~", ui::FontStyle::Regular, 21},      {" W~", ui::FontStyle::Bold, 24},
        {"\x1F", ui::FontStyle::Regular, 11},     {"\x7F", ui::FontStyle::Regular, 11},
        {"\xC3\xA9", ui::FontStyle::Regular, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ui::DesignTextWidth(c.text, c.style), c.width);
    }
}

TEST(WindowDesignTest, TheDesignFitsItsOwnWindow) {
    // The hint's space runs from its left edge to the client's right edge, and each number ends
    // before its name begins.
    const ui::LabelDesign hint = ui::HintLabel();
    EXPECT_LE(hint.Left / ui::kTwipsPerPixel + ui::DesignTextWidth(hint.Caption, hint.Style),
              ui::kClientWidthTwips / ui::kTwipsPerPixel);
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const ui::LabelDesign number = ui::IndexLabel(i);
        EXPECT_LT(
            number.Left / ui::kTwipsPerPixel + ui::DesignTextWidth(number.Caption, number.Style),
            ui::SongLabel(i).Left / ui::kTwipsPerPixel);
    }
}

TEST(WindowDesignTest, WidthDistanceSumsTheDifferencesEitherWay) {
    EXPECT_EQ(ui::WidthDistance(ui::kDesignFontWidths), 0);
    auto widths = ui::kDesignFontWidths;
    widths['a' - ui::kFirstDesignCharacter] += 2;
    widths['~' - ui::kFirstDesignCharacter] -= 1;
    EXPECT_EQ(ui::WidthDistance(widths), 3);
    widths[0] -= 3;
    EXPECT_EQ(ui::WidthDistance(widths), 6);
}

TEST(WindowDesignTest, ARowIsNamedByItsNumberAndCaptionAndDescribedByItsState) {
    struct NameCase {
        int index;
        const char* caption;
        const char* name;
    };
    const NameCase names[] = {
        {0, "Marrow", "01, Marrow"},
        {8, "Artist - Song", "09, Artist - Song"},  // the number label with the dash
        {19, "", "20, "},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ui::RowAccessibleName(c.index, c.caption), c.name);
    }
    EXPECT_STREQ(ui::RowStateText(core::SlotState::Stock, false), "stock");
    EXPECT_STREQ(ui::RowStateText(core::SlotState::Replaced, false), "replaced");
    EXPECT_STREQ(ui::RowStateText(core::SlotState::Stock, true), "playing");
    EXPECT_STREQ(ui::RowStateText(core::SlotState::Replaced, true), "playing");
}

}  // namespace
