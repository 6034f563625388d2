#pragma once

#include <array>
#include <string>

#include "core/Catalogue.h"
#include "core/TrackRow.h"

namespace ui {

// The window's design in twips, 15 to a pixel at 96 dots per inch: every view renders these.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 4185;   // 279 pixels
inline constexpr int kClientHeightTwips = 5175;  // 345 pixels
inline constexpr int kLabelHeightTwips = 195;    // 13 pixels

inline constexpr const char* kWindowCaption = "GRVX3 Soundtrack Editor";

// The window's font, and the point size of every label.
inline constexpr const char* kFontFamily = "MS Sans Serif";
inline constexpr double kFontPoints = 8.25;

enum class FontStyle { Regular, Bold, Italic };

// The design font's advance widths in pixels at 8.25 pt and 96 dots per inch, for the printable
// ASCII characters from the blank (0x20) to "~" (0x7E). The font has one weight and one slant; the
// system draws it bold by widening each character by one pixel, and italic at the same widths.
inline constexpr char kFirstDesignCharacter = ' ';
inline constexpr std::size_t kDesignCharacterCount = 95;
extern const std::array<int, kDesignCharacterCount> kDesignFontWidths;

// The width in pixels that `text` takes in the design font in `style`; a byte outside the table
// counts as the widest character, so that a width worked out from it is never too small.
int DesignTextWidth(const std::string& text, FontStyle style);

// How far a family's widths, in the table's order, lie from the design font's: the sum of the
// differences in pixels. The family with the smallest sum sets the window's texts most nearly
// where the design sets them.
int WidthDistance(const std::array<int, kDesignCharacterCount>& widths);

// The families the window tries for its labels, nearest the design first: the design font
// itself, its outline successor, and the sans families with its widths. A family is chosen among
// the installed ones by WidthDistance, the earlier on a tie.
inline constexpr std::array<const char*, 6> kFontCandidates = {
    kFontFamily, "Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial", "Tahoma"};

// One label as designed: position, caption and font.
struct LabelDesign {
    int Left;
    int Top;
    std::string Caption;
    FontStyle Style;
};

// The number label of row `index`: "01 :" to "20 :", with a dash after 09.
LabelDesign IndexLabel(int index);
// The name label of row `index`, captioned "t1" .. "t20" until start-up names it.
LabelDesign SongLabel(int index);
// The hint below the rows.
LabelDesign HintLabel();

// The name a screen reader gives row `index`: its two-digit number, a comma and its caption, as
// in "05, Dunmore Lantern - Nadir Falls".
std::string RowAccessibleName(int index, const std::string& caption);
// The row's state as a screen reader describes it: "playing" while it is previewed, else "stock"
// or "replaced".
const char* RowStateText(core::SlotState state, bool playing);

// Mouse buttons as the label events number them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// The context menu's items, by index.
inline constexpr int kChangeItem = 0;
inline constexpr int kRestoreItem = 1;
inline constexpr int kSeparatorItem = 2;
inline constexpr int kPreviewItem = 3;
inline constexpr int kContextItemCount = 4;

inline constexpr const char* kSeparatorCaption = "-";
inline constexpr const char* kPreviewCaption = "&Preview Track";
inline constexpr const char* kStopCaption = "Sto&p Track";

// The menu bar: "&File" and "&Help", three items each with a separator in the middle.
inline constexpr const char* kFileMenuCaption = "&File";
inline constexpr const char* kHelpMenuCaption = "&Help";
inline constexpr std::array<const char*, 3> kFileItems = {"&Launch the Game", "-", "E&xit"};
inline constexpr std::array<const char*, 3> kHelpItems = {"&Readme.txt", "-", "&About"};

}  // namespace ui
