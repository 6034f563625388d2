#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Writes a picture of the whole window as it is drawn, frame and menu bar included, to `path` as
// a PNG. Answers false when the window cannot be read or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& path);

}  // namespace ui
