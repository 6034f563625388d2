#pragma once

#include <windows.h>

#include <string>

namespace ui {

// How far to the right of its start `text` leaves ink when drawn in `font` as a label draws it:
// one past its last column with ink, 0 for none. A letter may reach past its advance (the tail
// of a "y"), and a stand-in font may be drawn on positions that its measured extent rounds away,
// so the drawing itself is asked, on a bitmap like `like`'s. `extent` is the text's measured
// size.
LONG InkWidth(HDC like, HFONT font, const std::string& text, SIZE extent);

}  // namespace ui
