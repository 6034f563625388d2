#include "ui/win32/WinFormView.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "ui/win32/TextInk.h"
#include "ui/win32/WindowIcon.h"

namespace ui {

namespace {

// Whether a dropped file's name is a pack's, by its ".zip" ending in any case.
bool MayBePack(const std::wstring& name) {
    if (name.size() < 4) {
        return false;
    }
    std::wstring ending = name.substr(name.size() - 4);
    for (wchar_t& c : ending) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return ending == L".zip";
}

constexpr const char* kClassName = "GRVX3SoundtrackEditorWindow";

// A single fixed border with a caption and a close box: no minimise or maximise button, no
// sizing frame.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;

// The design's twips are those of a 96 dots-per-inch display, 15 to a pixel.
constexpr int kDesignDpi = 96;
constexpr int kTwipsPerInch = kTwipsPerPixel * kDesignDpi;

// Menu command ids. A context-menu item's id is its index plus one, since the menu answers 0 when
// it was dismissed.
constexpr int kFileCommands = 0x100;
constexpr int kHelpCommands = 0x200;

// The watch's message for a change in the music folder, and the timer that waits for the folder
// to be quiet before the form is told.
constexpr UINT kFolderChangedMessage = WM_APP + 1;
constexpr UINT_PTR kFolderQuietTimer = 1;

// The design font at `dpi`: 8.25 points, asked for by the design's family name.
HFONT WindowFont(FontStyle style, int dpi) {
    const int height = -::MulDiv(static_cast<int>(kFontPoints * 100), dpi, 7200);
    return ::CreateFontA(height, 0, 0, 0, style == FontStyle::Bold ? FW_BOLD : FW_NORMAL,
                         style == FontStyle::Italic, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, kFontFamily);
}

// The per-monitor DPI calls came with Windows 10; on older systems the window takes the system's
// DPI, which the system-aware fallback of the manifest gives it.
template <class Function>
Function User32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), name)));
}

int DpiOf(HWND window) {
    static const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

// The window's frame around a client area of `client`, with its menu bar, at `dpi`.
RECT FrameAround(RECT client, int dpi) {
    static const auto adjustForDpi =
        User32Function<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjustForDpi == nullptr ||
        !adjustForDpi(&client, kWindowStyle, TRUE, kWindowExStyle, static_cast<UINT>(dpi))) {
        ::AdjustWindowRectEx(&client, kWindowStyle, TRUE, kWindowExStyle);
    }
    return client;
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

WinFormView::WinFormView(frmMain& form, HINSTANCE instance, WinDialogs& dialogs)
    : m_form(form), m_dialogs(dialogs) {
    CreateWindowAndMenus(instance);
    if (m_window == nullptr) {
        return;
    }
    m_dpi = DpiOf(m_window);
    MakeFonts();
    for (int i = 0; i < core::kSlotCount; ++i) {
        m_index[static_cast<std::size_t>(i)] = MakeLabel(IndexLabel(i));
        m_song[static_cast<std::size_t>(i)] = MakeLabel(SongLabel(i));
        m_spoken[static_cast<std::size_t>(i)] = std::make_shared<AccessibleTexts>();
        // The name labels take the keyboard focus for their rows.
        ::SetWindowSubclass(m_song[static_cast<std::size_t>(i)], RowProc, static_cast<UINT_PTR>(i),
                            reinterpret_cast<DWORD_PTR>(this));
    }
    m_hint = MakeLabel(HintLabel());
    // The labels take no drops of their own, so a file dropped on one reaches the window.
    ::DragAcceptFiles(m_window, TRUE);
    // The focus rectangle waits for the keyboard, unless the user asked to see keyboard cues
    // always.
    BOOL cuesAlways = FALSE;
    ::SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &cuesAlways, 0);
    ShowFocusCues(cuesAlways != FALSE);
    m_form.SetView(this);
    m_watch = std::make_unique<WinFolderWatch>(m_window, kFolderChangedMessage);
    m_form.SetFolderWatch(m_watch.get());
    LayOut();
    Render();
}

WinFormView::~WinFormView() {
    m_form.SetView(nullptr);
    m_form.SetFolderWatch(nullptr);
    m_watch.reset();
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
    // The system chooses where the window first appears; its size follows from the DPI of the
    // monitor it lands on.
    ::CreateWindowExA(kWindowExStyle, kClassName, kWindowCaption, kWindowStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, 0, 0, nullptr, bar, instance, this);
    if (m_window == nullptr) {
        ::DestroyMenu(bar);
    }
}

int WinFormView::Scaled(int twips) const {
    return ::MulDiv(twips, m_dpi, kTwipsPerInch);
}

void WinFormView::MakeFonts() {
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic}) {
        HFONT& font = m_fonts[static_cast<std::size_t>(style)];
        HFONT previous = font;
        font = WindowFont(style, m_dpi);
        if (previous != nullptr) {
            ::DeleteObject(previous);
        }
    }
}

HWND WinFormView::MakeLabel(const LabelDesign& design) {
    // A STATIC without SS_NOTIFY lets the mouse through to the window, which finds the label
    // under the press itself. Captions are shown as they are, "&" included. LayOut places it.
    HWND label = ::CreateWindowExA(
        0, "STATIC", design.Caption.c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0, m_window, nullptr,
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(m_window, GWLP_HINSTANCE)), nullptr);
    ::SetWindowLongPtrA(label, GWLP_USERDATA, static_cast<LONG_PTR>(design.Style));
    return label;
}

void WinFormView::LayOut() {
    auto place = [this](HWND label, const LabelDesign& design) {
        const auto style = static_cast<std::size_t>(::GetWindowLongPtrA(label, GWLP_USERDATA));
        ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts[style]), FALSE);
        ::SetWindowPos(label, nullptr, Scaled(design.Left), Scaled(design.Top), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SizeToText(label);
    };
    for (int i = 0; i < core::kSlotCount; ++i) {
        place(m_index[static_cast<std::size_t>(i)], IndexLabel(i));
        place(m_song[static_cast<std::size_t>(i)], SongLabel(i));
    }
    place(m_hint, HintLabel());

    const int clientWidth = Scaled(kClientWidthTwips);
    const int clientHeight = Scaled(kClientHeightTwips);
    const RECT frame = FrameAround(RECT{0, 0, clientWidth, clientHeight}, m_dpi);
    ::SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    ::InvalidateRect(m_window, nullptr, TRUE);
}

void WinFormView::SizeToText(HWND label) {
    const std::string text = WindowText(label);
    HDC dc = ::GetDC(label);
    const auto font = reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0));
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, previous);
    const LONG ink = InkWidth(dc, font, text, extent);
    ::ReleaseDC(label, dc);
    // Slanted letters lean out past the advance they are measured by, and some renderers draw
    // slanted text wider than they measure it: an italic label leaves room for the lean, so the
    // hint is never cut short.
    const LONG lean = metrics.tmItalic != 0 && !text.empty() ? metrics.tmAscent / 2 : 0;
    ::SetWindowPos(label, nullptr, 0, 0, std::max(extent.cx + lean, ink), Scaled(kLabelHeightTwips),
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
            // The row's focus rectangle goes round the name, whose width changes with it: the
            // old frame is wiped and the new one drawn.
            RedrawRowFrame(static_cast<int>(i));
            ::SetWindowTextA(song, rows[i].Caption.c_str());
            SizeToText(song);
            RedrawRowFrame(static_cast<int>(i));
        }
        // The colour is asked for at each paint; the label need only be painted again.
        ::InvalidateRect(song, nullptr, TRUE);
        // A screen reader is told of a changed state as the system tells it of a changed
        // caption, which changes the name with it.
        AccessibleTexts& spoken = *m_spoken[i];
        spoken.Name = RowAccessibleName(static_cast<int>(i), rows[i].Caption);
        const char* state =
            RowStateText(rows[i].State, static_cast<int>(i) == m_form.PlayingIndex());
        if (spoken.Description != state) {
            spoken.Description = state;
            ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, song, OBJID_CLIENT, CHILDID_SELF);
        }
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

int WinFormView::RowAt(POINT at, bool& number) const {
    HWND child = ::ChildWindowFromPointEx(m_window, at, CWP_SKIPINVISIBLE);
    for (std::size_t i = 0; i < m_song.size(); ++i) {
        if (child == m_index[i] || child == m_song[i]) {
            number = child == m_index[i];
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WinFormView::MouseDown(std::int16_t button, WPARAM keys, POINT at) {
    bool numberLabel = false;
    const int row = RowAt(at, numberLabel);
    if (row < 0) {
        return;
    }
    HWND child = numberLabel ? m_index[static_cast<std::size_t>(row)]
                             : m_song[static_cast<std::size_t>(row)];
    RECT label{};
    ::GetWindowRect(child, &label);
    ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&label), 2);
    const auto x = static_cast<float>(::MulDiv(at.x - label.left, kTwipsPerInch, m_dpi));
    const auto y = static_cast<float>(::MulDiv(at.y - label.top, kTwipsPerInch, m_dpi));
    // The context menu pops up where the button went down.
    POINT onScreen = at;
    ::ClientToScreen(m_window, &onScreen);
    m_menuPosition = onScreen;
    const auto index = static_cast<std::int16_t>(row);
    if (numberLabel) {
        m_form.lblIndex_MouseDown(index, button, ShiftMask(keys), x, y);
    } else {
        m_form.lblSong_MouseDown(index, button, ShiftMask(keys), x, y);
    }
    m_menuPosition.reset();
    Render();
}

void WinFormView::DropFiles(HDROP drop) {
    POINT at{};
    bool numberLabel = false;
    const int row = ::DragQueryPoint(drop, &at) ? RowAt(at, numberLabel) : -1;
    std::optional<std::wstring> file;
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, 0, name.data(), length + 1));
        // A folder is refused here; a file that cannot be read is Change Track's to pass over.
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (!name.empty() && (attributes == INVALID_FILE_ATTRIBUTES ||
                              (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
            file = std::move(name);
        }
    }
    ::DragFinish(drop);
    // A pack is applied wherever on the window it is dropped, as the Qt window applies it; any
    // other file only on a row that takes it. Beside the rows, only a name that may be a pack's
    // is looked at, so that no other file dropped there opens a box.
    const bool onRow = row >= 0 && m_form.AcceptsDrop(static_cast<std::int16_t>(row));
    if (!file || (!onRow && !MayBePack(*file))) {
        return;
    }
    const std::optional<std::string> bytes = m_dialogs.UsablePath(*file);
    if (!bytes) {
        return;
    }
    if (m_form.IsPack(*bytes)) {
        m_form.DropPack(*bytes);
    } else if (onRow) {
        m_form.DropFile(static_cast<std::int16_t>(row), *bytes);
    } else {
        return;
    }
    Render();
}

void WinFormView::MenuCommand(int command) {
    if (command >= kFileCommands && command < kFileCommands + 3) {
        m_form.mnuFile_Click(static_cast<std::int16_t>(command - kFileCommands));
    } else if (command >= kHelpCommands && command < kHelpCommands + 3) {
        m_form.mnuHelp_Click(static_cast<std::int16_t>(command - kHelpCommands));
    }
    Render();
}

void WinFormView::FocusRow(int row) {
    row = row < 0 ? 0 : row >= core::kSlotCount ? core::kSlotCount - 1 : row;
    const int previous = m_focusRow;
    m_focusRow = row;
    ShowFocusCues(true);
    ::SetFocus(m_song[static_cast<std::size_t>(row)]);
    if (previous >= 0 && previous != row) {
        RedrawRowFrame(previous);
    }
    RedrawRowFrame(row);
}

void WinFormView::OpenRowMenu(int row) {
    // The same handler as a right click on the row's name, the menu placed below the name.
    RECT name{};
    ::GetWindowRect(m_song[static_cast<std::size_t>(row)], &name);
    m_menuPosition = POINT{name.left, name.bottom};
    m_form.lblSong_MouseDown(static_cast<std::int16_t>(row), kRightButton, 0, 0.0f, 0.0f);
    m_menuPosition.reset();
    Render();
}

void WinFormView::ShowFocusCues(bool show) {
    if (show != m_showFocus) {
        m_showFocus = show;
        if (m_focusRow >= 0) {
            RedrawRowFrame(m_focusRow);
        }
    }
    // The system's own state of the window follows, as for a dialog; where it answers with
    // WM_UPDATEUISTATE, that agrees with what is set here.
    ::SendMessageA(m_window, WM_CHANGEUISTATE,
                   MAKEWPARAM(show ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS), 0);
}

RECT WinFormView::RowFrame(int row) const {
    // Around the number and the name, in the gap between the rows: no label moves for it.
    RECT number{};
    RECT name{};
    ::GetWindowRect(m_index[static_cast<std::size_t>(row)], &number);
    ::GetWindowRect(m_song[static_cast<std::size_t>(row)], &name);
    RECT frame{number.left, number.top, name.right > number.right ? name.right : number.right,
               name.bottom};
    ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&frame), 2);
    ::InflateRect(&frame, 1, 1);
    return frame;
}

void WinFormView::RedrawRowFrame(int row) {
    const RECT frame = RowFrame(row);
    ::RedrawWindow(m_window, &frame, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void WinFormView::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(m_window, &paint);
    if (m_showFocus && m_focusRow >= 0 &&
        ::GetFocus() == m_song[static_cast<std::size_t>(m_focusRow)]) {
        const RECT frame = RowFrame(m_focusRow);
        ::DrawFocusRect(dc, &frame);
    }
    ::EndPaint(m_window, &paint);
}

LRESULT CALLBACK WinFormView::RowProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR row, DWORD_PTR view) {
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(label, RowProc, row);
        return ::DefSubclassProc(label, message, wParam, lParam);
    }
    return reinterpret_cast<WinFormView*>(view)->OnRowMessage(static_cast<int>(row), message,
                                                              wParam, lParam);
}

LRESULT WinFormView::OnRowMessage(int row, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    HWND label = m_song[static_cast<std::size_t>(row)];
    switch (message) {
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_UP:
                    FocusRow(row - 1);
                    return 0;
                case VK_DOWN:
                    FocusRow(row + 1);
                    return 0;
                case VK_HOME:
                    FocusRow(0);
                    return 0;
                case VK_END:
                    FocusRow(core::kSlotCount - 1);
                    return 0;
                case VK_TAB:
                    // The list is the window's one stop: the focus stays on its row.
                    FocusRow(row);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            // Enter opens the menu on its character, which would otherwise reach the open menu
            // and close it at once.
            if (wParam == '\r') {
                ShowFocusCues(true);
                OpenRowMenu(row);
                return 0;
            }
            break;
        case WM_SYSKEYUP:
            // Shift+F10 has opened the row's menu already (as WM_CONTEXTMENU, on the key going
            // down); its release must not go on to open the menu bar.
            if (wParam == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            RedrawRowFrame(row);
            break;
        case WM_GETOBJECT:
            // A screen reader hears the row as one item, its number and name, with its state;
            // what the label draws stays its caption.
            if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
                return AnswerAccessibleObject(label, wParam,
                                              m_spoken[static_cast<std::size_t>(row)]);
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(label, message, wParam, lParam);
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
            ShowFocusCues(false);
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
        case WM_CONTEXTMENU:
            // The Menu key and Shift+F10 on a row (a click's menu opened on the press already).
            if (lParam == -1 && m_focusRow >= 0 &&
                reinterpret_cast<HWND>(wParam) == m_song[static_cast<std::size_t>(m_focusRow)]) {
                ShowFocusCues(true);
                OpenRowMenu(m_focusRow);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            // Keys that reach the window itself bring the focus into the list.
            if (wParam == VK_TAB || wParam == VK_DOWN || wParam == VK_HOME) {
                FocusRow(m_focusRow >= 0 && wParam == VK_TAB ? m_focusRow : 0);
                return 0;
            }
            if (wParam == VK_UP || wParam == VK_END) {
                FocusRow(core::kSlotCount - 1);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // Back to the row that had the focus, as a dialog returns it to its control.
            if (m_focusRow >= 0) {
                ::SetFocus(m_song[static_cast<std::size_t>(m_focusRow)]);
            }
            return 0;
        case WM_UPDATEUISTATE:
            if ((HIWORD(wParam) & UISF_HIDEFOCUS) != 0 &&
                (LOWORD(wParam) == UIS_SET || LOWORD(wParam) == UIS_CLEAR)) {
                const bool show = LOWORD(wParam) == UIS_CLEAR;
                if (show != m_showFocus && m_focusRow >= 0) {
                    m_showFocus = show;
                    RedrawRowFrame(m_focusRow);
                }
                m_showFocus = show;
            }
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_DROPFILES:
            DropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case kFolderChangedMessage:
            // Each change starts the wait again, so a burst of them is told once.
            ::SetTimer(m_window, kFolderQuietTimer, kFolderQuietMilliseconds, nullptr);
            return 0;
        case WM_TIMER:
            if (wParam == kFolderQuietTimer) {
                ::KillTimer(m_window, kFolderQuietTimer);
                m_form.MusicFolderChanged();
                Render();
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            // Laid out again from the design at the new DPI, where the system suggests.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            m_dpi = HIWORD(wParam);
            MakeFonts();
            ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut();
            return 0;
        }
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
