#include "ui/win32/WinFormView.h"

#include <windowsx.h>

#include "ui/win32/WindowIcon.h"

namespace ui {

namespace {

constexpr const char* kClassName = "GRVX3SoundtrackEditorWindow";

// A single fixed border with a caption and a close box: no minimise or maximise button, no
// sizing frame.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;

// The design's pixels are those of a 96 dots-per-inch display.
constexpr int kDesignDpi = 96;

// Menu command ids. A context-menu item's id is its index plus one, since the menu answers 0 when
// it was dismissed.
constexpr int kFileCommands = 0x100;
constexpr int kHelpCommands = 0x200;

constexpr int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

HFONT WindowFont(FontStyle style) {
    const int height = -::MulDiv(static_cast<int>(kFontPoints * 100), kDesignDpi, 7200);
    return ::CreateFontA(height, 0, 0, 0, style == FontStyle::Bold ? FW_BOLD : FW_NORMAL,
                         style == FontStyle::Italic, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, kFontFamily);
}

// The modifier keys as the label events number them: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t ShiftMask(WPARAM keys) {
    std::int16_t mask = 0;
    if ((keys & MK_SHIFT) != 0) {
        mask |= 1;
    }
    if ((keys & MK_CONTROL) != 0) {
        mask |= 2;
    }
    if (::GetKeyState(VK_MENU) < 0) {
        mask |= 4;
    }
    return mask;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC windowProc) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (::GetClassInfoExA(instance, kClassName, &windowClass)) {
        return;
    }
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(::LoadImageA(
        instance, MAKEINTRESOURCEA(GRVX3_WINDOW_ICON), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageA(
        instance, MAKEINTRESOURCEA(GRVX3_WINDOW_ICON), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExA(&windowClass);
}

// A menu of the bar with its three items, the separator in the middle.
void AddMenu(HMENU bar, const char* caption, const std::array<const char*, 3>& items,
             int firstCommand) {
    HMENU menu = ::CreatePopupMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::string(items[i]) == kSeparatorCaption) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(firstCommand) + i, items[i]);
        }
    }
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), caption);
}

}  // namespace

std::string WindowText(HWND window) {
    std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

WinFormView::WinFormView(frmMain& form, HINSTANCE instance) : m_form(form) {
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic}) {
        m_fonts[static_cast<std::size_t>(style)] = WindowFont(style);
    }
    CreateWindowAndMenus(instance);
    for (int i = 0; i < core::kSlotCount; ++i) {
        m_index[static_cast<std::size_t>(i)] = MakeLabel(IndexLabel(i));
        m_song[static_cast<std::size_t>(i)] = MakeLabel(SongLabel(i));
    }
    m_hint = MakeLabel(HintLabel());
    m_form.SetView(this);
    Render();
}

WinFormView::~WinFormView() {
    m_form.SetView(nullptr);
    if (m_window != nullptr) {
        ::DestroyWindow(m_window);
    }
    for (HFONT font : m_fonts) {
        ::DeleteObject(font);
    }
}

void WinFormView::CreateWindowAndMenus(HINSTANCE instance) {
    RegisterWindowClass(instance, WindowProc);
    HMENU bar = ::CreateMenu();
    AddMenu(bar, kFileMenuCaption, kFileItems, kFileCommands);
    AddMenu(bar, kHelpMenuCaption, kHelpItems, kHelpCommands);

    const int clientWidth = Pixels(kClientWidthTwips);
    const int clientHeight = Pixels(kClientHeightTwips);
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, kWindowStyle, TRUE, kWindowExStyle);
    // The system chooses where the window first appears.
    ::CreateWindowExA(kWindowExStyle, kClassName, kWindowCaption, kWindowStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                      bar, instance, this);
    if (m_window == nullptr) {
        ::DestroyMenu(bar);
        return;
    }
    // The frame was reckoned with a one-line menu bar; the laid-out bar decides, so the frame
    // takes up whatever the client area still misses.
    RECT client{};
    ::GetClientRect(m_window, &client);
    const int missingWidth = clientWidth - client.right;
    const int missingHeight = clientHeight - client.bottom;
    if (missingWidth != 0 || missingHeight != 0) {
        ::SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left + missingWidth,
                       frame.bottom - frame.top + missingHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HWND WinFormView::MakeLabel(const LabelDesign& design) {
    // A STATIC without SS_NOTIFY lets the mouse through to the window, which finds the label
    // under the press itself. Captions are shown as they are, "&" included.
    HWND label = ::CreateWindowExA(
        0, "STATIC", design.Caption.c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, Pixels(design.Left),
        Pixels(design.Top), 0, Pixels(kLabelHeightTwips), m_window, nullptr,
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(m_window, GWLP_HINSTANCE)), nullptr);
    ::SendMessageA(label, WM_SETFONT,
                   reinterpret_cast<WPARAM>(m_fonts[static_cast<std::size_t>(design.Style)]),
                   FALSE);
    SizeToText(label);
    return label;
}

void WinFormView::SizeToText(HWND label) {
    const std::string text = WindowText(label);
    HDC dc = ::GetDC(label);
    HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    // Slanted letters lean out past the advance they are measured by, and some renderers draw
    // slanted text wider than they measure it: an italic label leaves room for the lean, so the
    // hint is never cut short.
    const LONG lean = metrics.tmItalic != 0 && !text.empty() ? metrics.tmAscent / 2 : 0;
    ::SetWindowPos(label, nullptr, 0, 0, extent.cx + lean, Pixels(kLabelHeightTwips),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinFormView::Render() {
    if (m_window == nullptr) {
        return;
    }
    const auto& rows = m_form.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        HWND song = m_song[i];
        if (WindowText(song) != rows[i].Caption) {
            ::SetWindowTextA(song, rows[i].Caption.c_str());
            SizeToText(song);
        }
        // The colour is asked for at each paint; the label need only be painted again.
        ::InvalidateRect(song, nullptr, TRUE);
    }
}

COLORREF WinFormView::TextColourOf(HWND label) const {
    for (std::size_t i = 0; i < m_song.size(); ++i) {
        if (m_song[i] == label) {
            return m_form.ForeColor(static_cast<int>(i));
        }
    }
    return ::GetSysColor(COLOR_BTNTEXT);
}

int WinFormView::PopupContextMenu() {
    Render();
    HMENU menu = ::CreatePopupMenu();
    const auto& items = m_form.ContextMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Caption == kSeparatorCaption) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuA(menu, MF_STRING | (items[i].Enabled ? MF_ENABLED : MF_GRAYED), i + 1,
                          items[i].Caption.c_str());
        }
    }
    POINT at{};
    if (m_menuPosition) {
        at = *m_menuPosition;
    } else {
        ::GetCursorPos(&at);
    }
    const int chosen = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x,
                         at.y, 0, m_window, nullptr));
    ::DestroyMenu(menu);
    return chosen > 0 ? chosen - 1 : -1;
}

void WinFormView::Unload() {
    if (m_window != nullptr) {
        ::SendMessageA(m_window, WM_CLOSE, 0, 0);
    }
}

void WinFormView::MouseDown(std::int16_t button, WPARAM keys, POINT at) {
    HWND child = ::ChildWindowFromPointEx(m_window, at, CWP_SKIPINVISIBLE);
    for (std::size_t i = 0; i < m_song.size(); ++i) {
        const bool numberLabel = child == m_index[i];
        if (!numberLabel && child != m_song[i]) {
            continue;
        }
        RECT label{};
        ::GetWindowRect(child, &label);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&label), 2);
        const auto x = static_cast<float>((at.x - label.left) * kTwipsPerPixel);
        const auto y = static_cast<float>((at.y - label.top) * kTwipsPerPixel);
        // The context menu pops up where the button went down.
        POINT onScreen = at;
        ::ClientToScreen(m_window, &onScreen);
        m_menuPosition = onScreen;
        const auto index = static_cast<std::int16_t>(i);
        if (numberLabel) {
            m_form.lblIndex_MouseDown(index, button, ShiftMask(keys), x, y);
        } else {
            m_form.lblSong_MouseDown(index, button, ShiftMask(keys), x, y);
        }
        m_menuPosition.reset();
        Render();
        return;
    }
}

void WinFormView::MenuCommand(int command) {
    if (command >= kFileCommands && command < kFileCommands + 3) {
        m_form.mnuFile_Click(static_cast<std::int16_t>(command - kFileCommands));
    } else if (command >= kHelpCommands && command < kHelpCommands + 3) {
        m_form.mnuHelp_Click(static_cast<std::int16_t>(command - kHelpCommands));
    }
    Render();
}

LRESULT CALLBACK WinFormView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* view =
            static_cast<WinFormView*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        view->m_window = window;
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    auto* view = reinterpret_cast<WinFormView*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (view == nullptr) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        view->m_window = nullptr;
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    return view->OnMessage(message, wParam, lParam);
}

LRESULT WinFormView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, TextColourOf(reinterpret_cast<HWND>(lParam)));
            ::SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const std::int16_t button = message == WM_LBUTTONDOWN   ? kLeftButton
                                        : message == WM_RBUTTONDOWN ? kRightButton
                                                                    : kMiddleButton;
            MouseDown(button, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && lParam == 0) {
                MenuCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing is never refused: the form's unload runs, then the window goes.
            m_form.Form_Unload();
            ::DestroyWindow(m_window);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(m_window, message, wParam, lParam);
}

}  // namespace ui
