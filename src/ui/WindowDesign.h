#pragma once

#include <array>
#include <string>

#include "core/Catalogue.h"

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
