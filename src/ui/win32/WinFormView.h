#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Catalogue.h"
#include "ui/WindowDesign.h"
#include "ui/frmMain.h"

namespace ui {

// The text a window or a label shows, as the system's bytes.
std::string WindowText(HWND window);

// The Win32 window of frmMain: STATIC labels at the design's positions, the menu bar and the
// context menu. It draws what the controller holds and forwards every event to it.
class WinFormView : public WindowView {
public:
    // Creates the window, not yet shown, and becomes the form's view.
    WinFormView(frmMain& form, HINSTANCE instance);
    ~WinFormView() override;
    WinFormView(const WinFormView&) = delete;
    WinFormView& operator=(const WinFormView&) = delete;

    // The top-level window; null once it was destroyed.
    HWND Window() const { return m_window; }

    // Brings every name label up to date with the rows: caption, width and colour.
    void Render();

    int PopupContextMenu() override;
    void Unload() override;

    // For the window's tests and the probe: the labels, and the colour a label's text is drawn in
    // (a COLORREF).
    HWND IndexLabelAt(int index) const { return m_index[static_cast<std::size_t>(index)]; }
    HWND SongLabelAt(int index) const { return m_song[static_cast<std::size_t>(index)]; }
    HWND Hint() const { return m_hint; }
    COLORREF TextColourOf(HWND label) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    void CreateWindowAndMenus(HINSTANCE instance);
    HWND MakeLabel(const LabelDesign& design);
    void SizeToText(HWND label);
    // A mouse button went down at `at` in the client area: the label under it, if any, reports it
    // to the form with the button's number.
    void MouseDown(std::int16_t button, WPARAM keys, POINT at);
    void MenuCommand(int command);

    frmMain& m_form;
    HWND m_window = nullptr;
    std::array<HFONT, 3> m_fonts{};  // by FontStyle
    std::array<HWND, core::kSlotCount> m_index{};
    std::array<HWND, core::kSlotCount> m_song{};
    HWND m_hint = nullptr;
    std::optional<POINT> m_menuPosition;  // where the press that opens the next menu went down
};

}  // namespace ui
