#pragma once

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Catalogue.h"
#include "ui/WindowDesign.h"
#include "ui/WindowView.h"
#include "ui/frmMain.h"
#include "ui/win32/LabelAccessible.h"
#include "ui/win32/WinDialogs.h"
#include "ui/win32/WinFolderWatch.h"

namespace ui {

// The text a window or a label shows, as the system's bytes.
std::string WindowText(HWND window);

// The Win32 window of frmMain: STATIC labels at the design's positions, the menu bar and the
// context menu. It draws what the controller holds and forwards every event to it. The design's
// twips become pixels at the window's own DPI, again whenever it moves to a monitor of another.
// The name labels take the keyboard focus row by row; the Menu key, Shift+F10 and Enter open a
// row's context menu as a right click on it does. A screen reader hears each row by its name
// label as one item, "05, <caption>", described by its state. A file dropped from the shell on a
// row's number or name runs Change Track on that row, as the form's rules allow. The window
// watches the game's music folder for the form, and draws the rows again after each change.
class WinFormView : public WindowView {
public:
    // Creates the window, not yet shown, and becomes the form's view. A dropped file's name
    // passes through `dialogs`' check of the code page, as a chosen one does.
    WinFormView(frmMain& form, HINSTANCE instance, WinDialogs& dialogs);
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
    // The dots per inch the window is laid out for.
    int Dpi() const { return m_dpi; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    static LRESULT CALLBACK RowProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR row, DWORD_PTR view);
    LRESULT OnRowMessage(int row, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    void CreateWindowAndMenus(HINSTANCE instance);
    HWND MakeLabel(const LabelDesign& design);
    // Fonts, label positions and the window's size from the design at the current DPI.
    void MakeFonts();
    void LayOut();
    int Scaled(int twips) const;
    void SizeToText(HWND label);
    // The keyboard moves the focus to row `row` (clamped to the list).
    void FocusRow(int row);
    // The keyboard opens the context menu of `row`, placed below its name.
    void OpenRowMenu(int row);
    // Shows or hides the focus rectangle, as keyboard or mouse input asks.
    void ShowFocusCues(bool show);
    void RedrawRowFrame(int row);
    RECT RowFrame(int row) const;
    void Paint();
    // A mouse button went down at `at` in the client area: the label under it, if any, reports it
    // to the form with the button's number.
    void MouseDown(std::int16_t button, WPARAM keys, POINT at);
    // The row whose number or name label lies at `at` in the client area, or -1; `number` tells
    // which of the two it was.
    int RowAt(POINT at, bool& number) const;
    // Files dropped from the shell: one file on a row that takes it changes that row; several
    // files, a folder, or a row that takes none are refused without a word. Frees `drop`.
    void DropFiles(HDROP drop);
    void MenuCommand(int command);

    frmMain& m_form;
    WinDialogs& m_dialogs;
    HWND m_window = nullptr;
    std::array<HFONT, 3> m_fonts{};  // by FontStyle
    std::array<HWND, core::kSlotCount> m_index{};
    std::array<HWND, core::kSlotCount> m_song{};
    HWND m_hint = nullptr;
    std::optional<POINT> m_menuPosition;  // where the press that opens the next menu went down
    int m_dpi = 96;
    int m_focusRow = -1;       // the row that has or last had the keyboard focus
    bool m_showFocus = false;  // the focus rectangle is shown: the keyboard is in use
    // What a screen reader hears of each row, kept current by Render for the rows' accessible
    // objects, which hold on to them no longer than the window does.
    std::array<std::shared_ptr<AccessibleTexts>, core::kSlotCount> m_spoken{};
    // Tells the window of changes in the music folder; made with the window, gone before it.
    std::unique_ptr<WinFolderWatch> m_watch;
};

}  // namespace ui
