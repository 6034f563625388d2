/*
 * Copies a window's pixels into memory with GDI, then encodes them as a PNG with the Windows
 * Imaging Component. The capture runs first and hands over a plain byte buffer, so every GDI
 * object is released before encoding starts. Both halves rely on one layout: four bytes to a
 * pixel, rows from the top, no padding between rows.
 */
#include "ui/win32/Screenshot.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <vector>

#include "host/win32/AnsiText.h"
#include "ui/win32/ComApartment.h"

namespace ui {

namespace {

using Microsoft::WRL::ComPtr;

// Writes `width` x `height` pixels of blue, green, red and an unused byte, rows from the top, to
// `path` as a PNG through the system's imaging component.
bool WritePng(const std::string& path, int width, int height, std::vector<BYTE>& pixels) {
    const std::wstring widePath = host::WideFromAnsi(path);

    // Declared ahead of the interface pointers because locals are destroyed in reverse order: the
    // pointers are released first, while the apartment still stands.
    const ui::ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    const UINT stride = static_cast<UINT>(width) * 4;
    // The source has 32 bits a pixel and the file 24, so WriteSource converts and the unused byte
    // is dropped.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // Each step needs the one before it, and the chain stops at the first failure. The frame must
    // be committed before the encoder.
    return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_PPV_ARGS(&factory))) &&
           SUCCEEDED(factory->CreateBitmapFromMemory(
               static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGR,
               stride, static_cast<UINT>(pixels.size()), pixels.data(), &bitmap)) &&
           SUCCEEDED(factory->CreateStream(&stream)) &&
           SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
           SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
           SUCCEEDED(frame->Initialize(nullptr)) &&
           SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
           SUCCEEDED(frame->SetPixelFormat(&format)) &&
           SUCCEEDED(frame->WriteSource(bitmap.Get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
           SUCCEEDED(encoder->Commit());
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT frame{};
    // Failing here leaves nothing to release, as no GDI object exists yet.
    if (!::GetWindowRect(window, &frame)) {
        return false;
    }
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // rows from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;

    // The window's own drawing surface is read, so the picture holds the window even where
    // another lies over it.
    HDC source = ::GetWindowDC(window);
    HDC memory = ::CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP picture = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (picture != nullptr) {
        HGDIOBJ previous = ::SelectObject(memory, picture);
        copied = ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
        ::GdiFlush();
        ::SelectObject(memory, previous);
    }
    // The section's memory goes with the bitmap, so the pixels are copied out before DeleteObject.
    // A window of 200 by 100 gives 80,000 bytes; the cast makes the product a std::size_t from its
    // first factor on.
    std::vector<BYTE> pixels;
    if (copied) {
        const auto* first = static_cast<const BYTE*>(bits);
        pixels.assign(first, first + static_cast<std::size_t>(width) * height * 4);
    }
    if (picture != nullptr) {
        ::DeleteObject(picture);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    return copied && WritePng(path, width, height, pixels);
}

}  // namespace ui
