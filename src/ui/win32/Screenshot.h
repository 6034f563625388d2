#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Writes a picture of the whole window as it is drawn, frame and menu bar included, to `path` as
// a PNG. Answers false when the window cannot be read or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& path);

// A PNG file of `width` x `height` pixels from `rgb`, three bytes a pixel, rows from the top.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace ui
