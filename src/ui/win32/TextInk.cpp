/*
 * Draws a text in black on a white off-screen bitmap and reads the pixels back to find its
 * rightmost inked column. GDI may batch its drawing, so it is flushed before the pixels are read.
 * A bitmap that cannot be made answers 0, the same as a text without ink, so SizeToText takes the
 * larger of this and the measured width.
 */
#include "ui/win32/TextInk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ui {

namespace {

// A pixel of a 32-bit bitmap that nothing has been drawn on.
constexpr std::uint32_t kWhitePixel = 0x00FFFFFF;

}  // namespace

LONG InkWidth(HDC like, HFONT font, const std::string& text, SIZE extent) {
    // Room for a lean or a tail of up to a line's height on either side of the advance.
    const int width = static_cast<int>(extent.cx + 2 * extent.cy + 8);
    const int height = static_cast<int>(extent.cy + 4);
    if (text.empty() || extent.cy <= 0) {
        return 0;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::CreateCompatibleDC(like);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        ::DeleteDC(dc);
        return 0;
    }
    HGDIOBJ previousBitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ previousFont = ::SelectObject(dc, font);
    const std::span pixels(static_cast<std::uint32_t*>(bits),
                           static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A new DIB section starts zeroed, which is black and would count as ink everywhere.
    std::fill(pixels.begin(), pixels.end(), kWhitePixel);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    RECT area{0, 0, width, height};
    ::DrawTextA(dc, text.data(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    ::GdiFlush();
    LONG ink = 0;
    for (int y = 0; y < height; ++y) {
        const auto row =
            pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                           static_cast<std::size_t>(width));
        // Columns left of the widest ink so far cannot raise the answer, so the scan stops there:
        // with ink at 40, a row is read down to column 40, and a hit there makes it 41.
        for (int x = width - 1; x >= ink; --x) {
            // The mask drops the top byte, which holds no colour in this format.
            if ((row[static_cast<std::size_t>(x)] & kWhitePixel) != kWhitePixel) {
                ink = x + 1;
                break;
            }
        }
    }
    ::SelectObject(dc, previousFont);
    ::SelectObject(dc, previousBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return ink;
}

}  // namespace ui
