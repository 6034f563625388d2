#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <cstdint>

#include "ui/WindowDesign.h"

namespace ui {

// The family of the window's labels, chosen once: of the installed outline families among
// kFontCandidates, the one whose widths at 8.25 pt lie nearest the design font's; the system's
// sans when none of them is installed.
const QString& WindowFamily();

// The font of the window's labels: WindowFamily() at 8.25 pt in `style`.
QFont WindowFont(FontStyle style);

// The window's icon: 32 x 32, with a 48 x 48 form for larger displays.
QIcon WindowIcon();

// A COLORREF (0x00BBGGRR) as the toolkit's colour.
QColor FromColorRef(std::uint32_t colorRef);

}  // namespace ui
