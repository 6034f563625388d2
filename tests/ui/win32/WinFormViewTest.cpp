// The real Win32 window on the test display: geometry and style at the display's DPI, captions,
// the fonts as drawn, colours, the menu bar, mouse presses and keys that reach the form through
// the labels and open the context menu.
#include <windows.h>

#include <oleacc.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/IndexCaptions.h"
#include "fakes/Mp3Frames.h"
#include "fakes/WindowTestHost.h"
#include "host/GameLocation.h"
#include "host/win32/AnsiText.h"
#include "pack/PackExport.h"
#include "pack/PackModule.h"
#include "ui/FolderWatch.h"
#include "ui/ProgramControl.h"
#include "ui/WindowPacks.h"
#include "ui/frmMain.h"
#include "ui/win32/ComApartment.h"
#include "ui/win32/WinDialogs.h"
#include "ui/win32/WinFormView.h"

namespace {

constexpr int kReplacedRow = 7;

// The window's pixels at one DPI, worked out by hand from the design's twips (1440 to the inch),
// halves rounded up.
struct LayoutAtDpi {
    int dpi;
    int clientWidth;   // 4185 twips
    int clientHeight;  // 5175 twips
    int labelHeight;   // 195 twips
    int numberLeft;    // 120 twips
    int nameLeft;      // 480 twips
    int firstTop;      // 120 twips
    int rowPitch;      // 240 twips
    int hintLeft;      // 2400 twips
    int hintTop;       // 4920 twips
    LONG fontHeight;   // 8.25 points, as a character height
    int iconSize;      // the system's icon size: the design's 32 x 32 at 96 dpi
};

constexpr LayoutAtDpi kLayouts[] = {
    {.dpi = 96,
     .clientWidth = 279,
     .clientHeight = 345,
     .labelHeight = 13,
     .numberLeft = 8,
     .nameLeft = 32,
     .firstTop = 8,
     .rowPitch = 16,
     .hintLeft = 160,
     .hintTop = 328,
     .fontHeight = -11,
     .iconSize = 32},
    {.dpi = 120,
     .clientWidth = 349,
     .clientHeight = 431,
     .labelHeight = 16,
     .numberLeft = 10,
     .nameLeft = 40,
     .firstTop = 10,
     .rowPitch = 20,
     .hintLeft = 200,
     .hintTop = 410,
     .fontHeight = -14,
     .iconSize = 40},
    {.dpi = 144,
     .clientWidth = 419,
     .clientHeight = 518,
     .labelHeight = 20,
     .numberLeft = 12,
     .nameLeft = 48,
     .firstTop = 12,
     .rowPitch = 24,
     .hintLeft = 240,
     .hintTop = 492,
     .fontHeight = -17,
     .iconSize = 48},
};

const LayoutAtDpi* LayoutFor(int dpi) {
    for (const LayoutAtDpi& layout : kLayouts) {
        if (layout.dpi == dpi) {
            return &layout;
        }
    }
    return nullptr;
}

// The DPI the test run was set up for, when a script set the display to one.
int RequestedDpi() {
    const char* dpi = std::getenv("GRVX3_TEST_DPI");
    return dpi != nullptr ? std::atoi(dpi) : 0;
}

using Items = std::vector<std::pair<std::string, bool>>;

// The process as the window's tests see it: ending it is only counted.
class CountingProgram : public ui::ProgramControl {
public:
    void EndProgram() override { ++ended; }
    std::string ToolFolder() override { return "Z:\\nonexistent"; }
    int ended = 0;
};

std::string Text(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// A control's rectangle in its parent's client area.
RECT InParent(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTA FontOf(HWND label) {
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    return font;
}

// The captions and enabled flags of a menu's items, separators as "-".
Items ItemsOf(HMENU menu) {
    Items items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = sizeof text;
        ::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item);
        // A separator is never chosen, whatever its state.
        const bool separator = (item.fType & MFT_SEPARATOR) != 0;
        items.emplace_back(separator ? "-" : text, separator || (item.fState & MFS_GRAYED) == 0);
    }
    return items;
}

// What a label shows as drawn: the face its font gave and the width of its text in it.
struct DrawnText {
    std::string face;
    LONG width = 0;
};

DrawnText Drawn(HWND label) {
    const std::string text = Text(label);
    HDC dc = ::GetDC(label);
    HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(dc, sizeof face, face);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    return {face, extent.cx};
}

// Handles the messages that come in until `done` holds or `milliseconds` have passed.
template <class Done>
void PumpUntil(Done done, DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    MSG message{};
    while (!done() && ::GetTickCount64() < end) {
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(5);
    }
}

void Pump(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// What a popup menu showed while it was open.
struct OpenMenu {
    Items items;
    POINT at{};  // its top left corner on the screen
};

// Watches for a popup menu from a timer, which runs inside the menu's own loop as well: reads the
// menu once it is open, then presses the access key `choose` in it or, for 0, dismisses it.
struct MenuWatch {
    char choose = 0;
    ULONGLONG giveUpAt = 0;  // then any menu still open is dismissed, so that no test hangs
    std::optional<OpenMenu> seen;
    std::function<void()> whileOpen = {};  // runs once the menu is read, before it is answered
};
MenuWatch* g_watch = nullptr;

void CALLBACK WatchForMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (popup == nullptr || !::IsWindowVisible(popup)) {
        if (::GetTickCount64() > g_watch->giveUpAt) {
            ::KillTimer(nullptr, timer);
            ::EndMenu();
        }
        return;
    }
    ::KillTimer(nullptr, timer);
    OpenMenu open;
    open.items = ItemsOf(reinterpret_cast<HMENU>(::SendMessageA(popup, MN_GETHMENU, 0, 0)));
    RECT frame{};
    ::GetWindowRect(popup, &frame);
    open.at = {frame.left, frame.top};
    g_watch->seen = open;
    if (g_watch->whileOpen) {
        g_watch->whileOpen();
    }
    if (g_watch->choose != 0) {
        ::PostMessageA(popup, WM_CHAR, static_cast<WPARAM>(g_watch->choose), 0);
    } else {
        ::EndMenu();
    }
}

// A window's object as a screen reader gets it, through the system's accessibility interface.
// The interface's id is the one its declaration gives: the import library's IID_IAccessible is a
// jump into the DLL, not the id.
struct AccessibleObject {
    explicit AccessibleObject(HWND window, LONG id = OBJID_CLIENT) {
        result = ::AccessibleObjectFromWindow(window, static_cast<DWORD>(id), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&object));
    }
    ~AccessibleObject() {
        if (object != nullptr) {
            object->Release();
        }
    }
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // The object's own text, or that of its child `child` (from 1), in the system's code page;
    // "(none)" when it has none, "(failed)" when it could not be read.
    std::string Read(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*),
                     long child = CHILDID_SELF) const {
        VARIANT which{};
        which.vt = VT_I4;
        which.lVal = child;
        BSTR text = nullptr;
        const HRESULT read = (object->*get)(which, &text);
        if (FAILED(read)) {
            return "(failed)";
        }
        if (text == nullptr) {
            return "(none)";
        }
        const auto bytes = host::AnsiFromWide(std::wstring(text, ::SysStringLen(text)));
        ::SysFreeString(text);
        return bytes.value_or("(not in the code page)");
    }
    std::string Name(long child = CHILDID_SELF) const {
        return Read(&IAccessible::get_accName, child);
    }
    std::string Description() const { return Read(&IAccessible::get_accDescription); }
    // A number the object gives of itself (its role, its state), or -1 when it gives none.
    long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) const {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT number{};
        return SUCCEEDED((object->*get)(self, &number)) && number.vt == VT_I4 ? number.lVal : -1;
    }

    HRESULT result = E_FAIL;
    IAccessible* object = nullptr;
};

// The windows of which the system reported a changed accessible description while it was set.
std::vector<HWND>* g_describedAnew = nullptr;

void CALLBACK RecordDescriptionChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child,
                                      DWORD, DWORD) {
    if (g_describedAnew != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF) {
        g_describedAnew->push_back(window);
    }
}

// The system's dialogs with message boxes that are recorded into `texts`, not shown.
ui::WinDialogCalls RecordingBoxes(std::vector<std::wstring>& texts) {
    ui::WinDialogCalls calls;
    calls.messageBox = [&texts](std::uintptr_t, const wchar_t* text, const wchar_t*, unsigned) {
        texts.emplace_back(text);
        return IDOK;
    };
    return calls;
}

class WinFormViewTest : public ::testing::Test, protected fakes::WindowTestHost<CountingProgram> {
protected:
    void SetUp() override {
        MakeSoundtrack(kReplacedRow, "Caf\xE9", "Song");
        host::SaveInstallPath(settings, game.Path());
        form.Form_Load();
        view = std::make_unique<ui::WinFormView>(form, ::GetModuleHandleA(nullptr), nameChecks);
        ASSERT_NE(view->Window(), nullptr);
        // Other programs' windows on the test display stay below it, so the presses land here.
        ::SetWindowPos(view->Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::ShowWindow(view->Window(), SW_SHOWNORMAL);
        ::SetForegroundWindow(view->Window());
        ::UpdateWindow(view->Window());
        Pump(50);
        if (RequestedDpi() != 0) {
            ASSERT_EQ(view->Dpi(), RequestedDpi())
                << "the window is laid out for the display's DPI";
        }
        layout = LayoutFor(view->Dpi());
        ASSERT_NE(layout, nullptr) << "no layout worked out for " << view->Dpi() << " dpi";
    }

    // Presses and releases the keys in turn, with Shift held for `shifted` ones, and handles
    // what they bring, watching for a menu as a press does.
    std::optional<OpenMenu> Keys(const std::vector<WORD>& keys, char choose = 0, DWORD wait = 300) {
        MenuWatch watch{choose, ::GetTickCount64() + wait, std::nullopt};
        g_watch = &watch;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchForMenu);
        for (WORD key : keys) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            ::SendInput(1, &input, sizeof input);
            if (key == VK_SHIFT) {
                continue;  // held until the next key is up
            }
            input.ki.dwFlags = KEYEVENTF_KEYUP;
            ::SendInput(1, &input, sizeof input);
            Pump(30);
        }
        INPUT shiftUp{};
        shiftUp.type = INPUT_KEYBOARD;
        shiftUp.ki.wVk = VK_SHIFT;
        shiftUp.ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(1, &shiftUp, sizeof shiftUp);
        PumpUntil([&watch] { return watch.seen.has_value(); }, wait);
        Pump(50);
        ::KillTimer(nullptr, timer);
        g_watch = nullptr;
        return watch.seen;
    }

    // The row whose name label has the keyboard focus, or -1.
    int FocusedRow() const {
        for (int i = 0; i < core::kSlotCount; ++i) {
            if (::GetFocus() == view->SongLabelAt(i)) {
                return i;
            }
        }
        return -1;
    }

    // How many pixels of the frame's top edge just around row `row` differ from the window's
    // background: a drawn focus rectangle changes every other one.
    int MarkedPixelsAround(int row) {
        return MarkedPixelsAbove(row, InParent(view->SongLabelAt(row)).right);
    }

    // The same, from the row's number up to `right` in the window's client area, whatever the
    // name's width.
    int MarkedPixelsAbove(int row, LONG right) {
        const RECT number = InParent(view->IndexLabelAt(row));
        ::UpdateWindow(view->Window());
        HDC dc = ::GetDC(view->Window());
        const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
        int marked = 0;
        for (LONG x = number.left; x < right; ++x) {
            marked += ::GetPixel(dc, x, number.top - 1) != background ? 1 : 0;
        }
        ::ReleaseDC(view->Window(), dc);
        return marked;
    }

    // How far right of its left edge `label`'s own painting leaves ink, once the label is given
    // room for more than it has: one past its last column with ink. What lies beyond the label's
    // width is what the label, at its width, cuts off.
    LONG InkWidth(HWND label) {
        const RECT rect = InParent(label);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        const int roomy = width + 2 * height + 8;
        ::SetWindowPos(label, nullptr, 0, 0, roomy, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        HDC screen = ::GetDC(label);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, roomy, height);
        HGDIOBJ previous = ::SelectObject(dc, bitmap);
        ::SendMessageA(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                       PRF_CLIENT | PRF_ERASEBKGND);
        const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
        LONG ink = 0;
        for (int x = roomy - 1; x >= 0 && ink == 0; --x) {
            for (int y = 0; y < height; ++y) {
                if (::GetPixel(dc, x, y) != background) {
                    ink = x + 1;
                    break;
                }
            }
        }
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(label, screen);
        ::SetWindowPos(label, nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        return ink;
    }

    // Presses a mouse button with the system's mouse on a point of `label`, as a user would, and
    // answers what the menu showed if one opened within `wait` milliseconds. In the menu the item
    // with the access key `choose` is chosen, or the menu is dismissed.
    std::optional<OpenMenu> Press(HWND label, DWORD downFlag, DWORD upFlag, char choose, DWORD wait,
                                  std::function<void()> whileOpen = {}) {
        MenuWatch watch{choose, ::GetTickCount64() + wait, std::nullopt, std::move(whileOpen)};
        g_watch = &watch;
        RECT rect{};
        ::GetWindowRect(label, &rect);
        pressedAt = {rect.left + 2, rect.top + 2};
        ::SetCursorPos(pressedAt.x, pressedAt.y);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchForMenu);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = downFlag;
        ::SendInput(1, &input, sizeof input);
        PumpUntil([&watch] { return watch.seen.has_value(); }, wait);
        input.mi.dwFlags = upFlag;
        ::SendInput(1, &input, sizeof input);
        Pump(50);
        ::KillTimer(nullptr, timer);
        g_watch = nullptr;
        return watch.seen;
    }

    // A right press opens the menu; a slow machine is given its time.
    std::optional<OpenMenu> RightPress(HWND label, char choose = 0) {
        return Press(label, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, choose, 5000);
    }

    // The colour the window gives a label's text when the label paints.
    COLORREF PaintColour(HWND label) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        ::SendMessageA(view->Window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(label));
        const COLORREF colour = ::GetTextColor(dc);
        ::DeleteDC(dc);
        return colour;
    }

    // Chooses item `item` of the menu bar's menu `menu` as the menu would.
    void ChooseFromMenuBar(int menu, int item) {
        HMENU popup = ::GetSubMenu(::GetMenu(view->Window()), menu);
        ::SendMessageA(view->Window(), WM_COMMAND, ::GetMenuItemID(popup, item), 0);
    }

    // Drops a shell's list of `files` on the window at `at` in its client area, as the shell
    // hands it over: a DROPFILES record with the wide names after it, each ended by a NUL, and
    // one NUL more. The window frees it.
    void DropOnWindow(const std::vector<std::wstring>& files, POINT at) {
        std::size_t characters = 1;
        for (const std::wstring& file : files) {
            characters += file.size() + 1;
        }
        HGLOBAL drop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
        ASSERT_NE(drop, nullptr);
        auto* record = static_cast<DROPFILES*>(::GlobalLock(drop));
        record->pFiles = sizeof(DROPFILES);
        record->pt = at;
        record->fNC = FALSE;
        record->fWide = TRUE;
        auto* names = reinterpret_cast<wchar_t*>(record + 1);
        for (const std::wstring& file : files) {
            names = std::copy(file.begin(), file.end(), names);
            *names++ = L'\0';
        }
        ::GlobalUnlock(drop);
        ::SendMessageW(view->Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    }

    // The same, on the middle of `label`.
    void DropOn(HWND label, const std::vector<std::wstring>& files) {
        const RECT rect = InParent(label);
        DropOnWindow(files, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }

    // Screen readers reach the window's accessible objects through COM, as in the editor.
    const ui::ComApartment apartment;
    // The boxes of the check that a dropped name fits the code page, recorded, not shown.
    std::vector<std::wstring> nameBoxes;
    ui::WinDialogs nameChecks{0, RecordingBoxes(nameBoxes)};
    ui::frmMain form{Services()};
    std::unique_ptr<ui::WinFormView> view;
    const LayoutAtDpi* layout = nullptr;
    POINT pressedAt{};
};

TEST_F(WinFormViewTest, TheWindowHasItsFixedClientSizeCaptionAndNoMinimiseOrMaximiseButton) {
    HWND window = view->Window();
    EXPECT_EQ(Text(window), "GRVX3 Soundtrack Editor");
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, layout->clientWidth);
    EXPECT_EQ(client.bottom, layout->clientHeight);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(style & WS_SYSMENU, 0u);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);

    ICONINFO icon{};
    ASSERT_TRUE(
        ::GetIconInfo(reinterpret_cast<HICON>(::GetClassLongPtrA(window, GCLP_HICON)), &icon));
    BITMAP mask{};
    ::GetObjectA(icon.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, layout->iconSize)
        << "the window shows its own icon at the system's size";
    ::DeleteObject(icon.hbmMask);
    ::DeleteObject(icon.hbmColor);
}

TEST_F(WinFormViewTest, LabelsSitAtTheirPositionsWithTheirCaptionsAndFonts) {
    auto checkFont = [this](HWND label, LONG weight, bool italic) {
        const LOGFONTA font = FontOf(label);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(font.lfHeight, layout->fontHeight) << "8.25 points at " << layout->dpi << " dpi";
        EXPECT_EQ(font.lfWeight, weight);
        EXPECT_EQ(font.lfItalic != 0, italic);
    };
    // Each label is as wide as its text in its own font, its last letter's ink included, and one
    // line high.
    auto checkSize = [this](HWND label) {
        const std::string text = Text(label);
        HDC dc = ::GetDC(label);
        HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, previous);
        ::ReleaseDC(label, dc);
        const RECT rect = InParent(label);
        const LONG drawn = std::max(extent.cx, InkWidth(label));
        EXPECT_GT(extent.cx, 0);
        EXPECT_GE(rect.right - rect.left, drawn);
        EXPECT_LE(rect.right - rect.left, drawn + 1) << "no wider than its ink or advance";
        EXPECT_EQ(rect.bottom - rect.top, layout->labelHeight);
    };
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        HWND number = view->IndexLabelAt(i);
        HWND song = view->SongLabelAt(i);
        EXPECT_EQ(Text(number), fakes::kIndexCaptions[i]);
        EXPECT_EQ(InParent(number).left, layout->numberLeft);
        EXPECT_EQ(InParent(number).top, layout->firstTop + layout->rowPitch * i);
        EXPECT_EQ(InParent(song).left, layout->nameLeft);
        EXPECT_EQ(InParent(song).top, layout->firstTop + layout->rowPitch * i);
        checkFont(number, FW_BOLD, false);
        checkFont(song, FW_NORMAL, false);
        checkSize(number);
        checkSize(song);
    }
    EXPECT_EQ(Text(view->SongLabelAt(0)), core::TitleOf(0));
    // The tag's bytes are shown as they are, in the system's code page.
    EXPECT_EQ(Text(view->SongLabelAt(kReplacedRow)), "Caf\xE9 - Song");
    EXPECT_EQ(Text(view->Hint()), "* right click track to edit");
    EXPECT_EQ(InParent(view->Hint()).left, layout->hintLeft);
    EXPECT_EQ(InParent(view->Hint()).top, layout->hintTop);
    checkFont(view->Hint(), FW_NORMAL, true);
}

TEST_F(WinFormViewTest, LabelsLeaveRoomForTheInkOfTheirLastLetter) {
    // Row 1 ends in a "y", whose tail reaches past its advance; every label keeps its last
    // letter's right edge, whatever the DPI.
    ASSERT_EQ(Text(view->SongLabelAt(0)), "Marrow Static - Low Orbit Lullaby");
    std::vector<HWND> labels{view->Hint()};
    for (int i = 0; i < core::kSlotCount; ++i) {
        labels.push_back(view->IndexLabelAt(i));
        labels.push_back(view->SongLabelAt(i));
    }
    for (HWND label : labels) {
        SCOPED_TRACE(Text(label));
        const RECT rect = InParent(label);
        EXPECT_GE(rect.right - rect.left, InkWidth(label)) << "at " << view->Dpi() << " dpi";
    }
}

TEST_F(WinFormViewTest, TheMenuBarHasFileAndHelpWhoseItemsReachTheForm) {
    HMENU bar = ::GetMenu(view->Window());
    EXPECT_EQ(ItemsOf(bar), (Items{{"&File", true}, {"&Help", true}}));
    EXPECT_EQ(ItemsOf(::GetSubMenu(bar, 0)),
              (Items{{"&Launch the Game", true}, {"-", true}, {"E&xit", true}}));
    EXPECT_EQ(ItemsOf(::GetSubMenu(bar, 1)),
              (Items{{"&Readme.txt", true}, {"-", true}, {"&About", true}}));

    ChooseFromMenuBar(1, 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, ui::kAboutText);
    ChooseFromMenuBar(0, 0);
    ASSERT_EQ(starter.starts.size(), 1u);
    // The game's own file in the folder the test made, quoted for the blanks a folder may hold.
    EXPECT_EQ(starter.starts[0].commandLine, "\"" + game.In("vantor3.exe") + "\"");

    ChooseFromMenuBar(0, 2);
    EXPECT_EQ(program.ended, 1) << "Exit unloads the form";
    EXPECT_EQ(view->Window(), nullptr) << "and the window is gone";
}

TEST_F(WinFormViewTest, ClosingTheWindowUnloadsTheForm) {
    ::SendMessageA(view->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program.ended, 1);
    EXPECT_EQ(view->Window(), nullptr);
}

TEST_F(WinFormViewTest, ARightPressOnANumberOrANameOpensTheSameMenuWhereThePressWent) {
    const Items replacedMenu = {
        {"&Change Track", true}, {"&Restore Track", true}, {"-", true}, {"&Preview Track", true}};
    const auto onNumber = RightPress(view->IndexLabelAt(kReplacedRow));
    ASSERT_TRUE(onNumber.has_value());
    EXPECT_EQ(onNumber->items, replacedMenu);
    EXPECT_EQ(onNumber->at.x, pressedAt.x);
    EXPECT_EQ(onNumber->at.y, pressedAt.y);
    EXPECT_EQ(form.SelectedIndex(), kReplacedRow);

    const auto onName = RightPress(view->SongLabelAt(kReplacedRow));
    ASSERT_TRUE(onName.has_value());
    EXPECT_EQ(onName->items, replacedMenu);

    const auto onStock = RightPress(view->SongLabelAt(2));
    ASSERT_TRUE(onStock.has_value());
    EXPECT_FALSE(onStock->items[1].second) << "a stock row has nothing to restore";
    EXPECT_EQ(form.SelectedIndex(), 2);
    EXPECT_TRUE(player.calls.empty()) << "a dismissed menu runs nothing";
}

TEST_F(WinFormViewTest, ALeftOrMiddlePressOpensNoMenu) {
    const std::pair<DWORD, DWORD> buttons[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                                               {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
    for (const auto& [down, up] : buttons) {
        for (HWND label : {view->IndexLabelAt(5), view->SongLabelAt(5)}) {
            EXPECT_FALSE(Press(label, down, up, 0, 300).has_value());
        }
    }
    EXPECT_EQ(form.SelectedIndex(), 0);
}

TEST_F(WinFormViewTest, RowsPaintInTheirColoursAndAPreviewTurnsItsRowBlue) {
    EXPECT_EQ(PaintColour(view->SongLabelAt(0)), RGB(0, 0, 0));
    EXPECT_EQ(PaintColour(view->SongLabelAt(kReplacedRow)), RGB(255, 0, 0));

    ASSERT_TRUE(RightPress(view->SongLabelAt(3), 'p').has_value());
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(form.PlayingIndex(), 3);
    EXPECT_EQ(PaintColour(view->SongLabelAt(3)), RGB(0, 0, 255));

    const auto stop = RightPress(view->IndexLabelAt(3), 'p');
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->items[3], (std::pair<std::string, bool>{"Sto&p Track", true}));
    EXPECT_FALSE(stop->items[0].second) << "the playing row cannot be changed";
    EXPECT_EQ(player.calls.back(), "close");
    EXPECT_EQ(PaintColour(view->SongLabelAt(3)), RGB(0, 0, 0));
}

TEST_F(WinFormViewTest, EveryTextInTheDrawnFontEndsInsideTheWindowAndEachNumberBeforeItsName) {
    RECT client{};
    ::GetClientRect(view->Window(), &client);
    // The figures of every run, for the record: each label's text end against the client width.
    std::printf("%d dpi, client width %ld px\n", view->Dpi(), client.right);
    auto check = [&client](const char* name, int index, HWND label) {
        const DrawnText drawn = Drawn(label);
        const RECT rect = InParent(label);
        const LONG textEnd = rect.left + drawn.width;
        std::printf("  %s(%d) \"%s\" in %s: %ld .. %ld\n", name, index, Text(label).c_str(),
                    drawn.face.c_str(), rect.left, textEnd);
        SCOPED_TRACE(Text(label));
        EXPECT_EQ(drawn.face, "MS Sans Serif") << "the design's family is the one drawn";
        EXPECT_LE(textEnd, client.right) << "the text runs past the client area";
        EXPECT_LE(rect.right, client.right) << "the label is cut by the client edge";
        return textEnd;
    };
    for (int i = 0; i < core::kSlotCount; ++i) {
        const LONG numberEnd = check("lblIndex", i, view->IndexLabelAt(i));
        check("lblSong", i, view->SongLabelAt(i));
        EXPECT_LT(numberEnd, InParent(view->SongLabelAt(i)).left)
            << "row " << i + 1 << ": the number touches its name";
    }
    check("Label1", 0, view->Hint());
}

TEST_F(WinFormViewTest, AMoveToAMonitorOfAnotherDpiLaysTheWindowOutAgain) {
    const LayoutAtDpi& other = layout->dpi == 144 ? kLayouts[1] : kLayouts[2];
    RECT frame{};
    ::GetWindowRect(view->Window(), &frame);
    ::SendMessageA(view->Window(), WM_DPICHANGED, MAKEWPARAM(other.dpi, other.dpi),
                   reinterpret_cast<LPARAM>(&frame));
    EXPECT_EQ(view->Dpi(), other.dpi);
    RECT client{};
    ::GetClientRect(view->Window(), &client);
    EXPECT_EQ(client.right, other.clientWidth);
    EXPECT_EQ(client.bottom, other.clientHeight);
    for (int i : {0, core::kSlotCount - 1}) {
        SCOPED_TRACE(i);
        const RECT number = InParent(view->IndexLabelAt(i));
        const RECT song = InParent(view->SongLabelAt(i));
        EXPECT_EQ(number.left, other.numberLeft);
        EXPECT_EQ(song.left, other.nameLeft);
        EXPECT_EQ(song.top, other.firstTop + other.rowPitch * i);
        EXPECT_EQ(song.bottom - song.top, other.labelHeight);
        EXPECT_EQ(FontOf(view->SongLabelAt(i)).lfHeight, other.fontHeight);
        EXPECT_GE(song.right - song.left,
                  std::max(Drawn(view->SongLabelAt(i)).width, InkWidth(view->SongLabelAt(i))))
            << "sized to its text in the new font";
    }
    EXPECT_EQ(InParent(view->Hint()).left, other.hintLeft);
    EXPECT_EQ(InParent(view->Hint()).top, other.hintTop);
}

TEST_F(WinFormViewTest, AFileDroppedOnARowChangesItAsTheQtWindowsRulesSay) {
    // The test's prefix runs code page 1252: "é" has a byte there, "Ω" has none.
    const std::wstring folder = host::WideFromAnsi(config.Path());
    const std::wstring tune = folder + L"\\Caf\u00E9 tune.mp3";
    const std::string tuneBytes = fakes::Mp3Audio('D', 2000) + fakes::ID3v1Tag("Drop", "Band");
    fakes::TempGameFolder::Put(config.In("Caf\xE9 tune.mp3"), tuneBytes);
    const std::wstring other = folder + L"\\other.mp3";
    fakes::TempGameFolder::Put(config.In("other.mp3"), tuneBytes);
    const std::wstring outside = folder + L"\\\u03A9 tune.mp3";
    const std::wstring words = folder + L"\\notes.mp3";
    fakes::TempGameFolder::Put(config.In("notes.mp3"), "just words\n");
    HANDLE made = ::CreateFileW(outside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    ::CloseHandle(made);
    constexpr int kPlayingRow = 9;
    ASSERT_TRUE(RightPress(view->SongLabelAt(kPlayingRow), 'p').has_value());
    ASSERT_EQ(form.PlayingIndex(), kPlayingRow);

    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        HWND on;                     // the label it is dropped on; null: the window beside the rows
        int changedRow;              // the row that takes the file, -1 for none
        bool boxNamingFile;          // a box names the file, as the open dialog's check does
        bool changeRefused = false;  // Change Track's refusal names the file
    };
    const Case cases[] = {
        {.what = "refused: a second file",
         .files = {tune, other},
         .on = view->SongLabelAt(2),
         .changedRow = -1,
         .boxNamingFile = false},
        {.what = "refused: a folder",
         .files = {folder},
         .on = view->SongLabelAt(2),
         .changedRow = -1,
         .boxNamingFile = false},
        {.what = "refused: the previewed row",
         .files = {tune},
         .on = view->SongLabelAt(kPlayingRow),
         .changedRow = -1,
         .boxNamingFile = false},
        {.what = "refused: beside the rows",
         .files = {tune},
         .on = view->Hint(),
         .changedRow = -1,
         .boxNamingFile = false},
        {.what = "refused: a name the code page cannot carry",
         .files = {outside},
         .on = view->SongLabelAt(2),
         .changedRow = -1,
         .boxNamingFile = true},
        {.what = "refused by Change Track: no audio",
         .files = {words},
         .on = view->SongLabelAt(2),
         .changedRow = -1,
         .boxNamingFile = false,
         .changeRefused = true},
        {.what = "taken: one file on a name",
         .files = {tune},
         .on = view->SongLabelAt(2),
         .changedRow = 2,
         .boxNamingFile = false},
        {.what = "taken: one file on a number",
         .files = {tune},
         .on = view->IndexLabelAt(4),
         .changedRow = 4,
         .boxNamingFile = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The music files, without the lock file that the first change in the folder makes.
        auto musicFiles = [this] {
            std::vector<std::string> names = game.MusicFolderNames();
            std::erase(names, host::kLockFileName);
            return names;
        };
        const std::vector<std::string> before = musicFiles();
        auto slotBytes = [this](int row) {
            return fakes::TempGameFolder::Read(game.Music(core::StemOf(row)));
        };
        const std::string beforeOn2 = slotBytes(2);
        const std::string beforeOn4 = slotBytes(4);
        DropOn(c.on, c.files);
        for (const auto& [row, old] : {std::pair{2, beforeOn2}, std::pair{4, beforeOn4}}) {
            SCOPED_TRACE(row);
            if (row == c.changedRow) {
                EXPECT_EQ(slotBytes(row), tuneBytes) << "the row took the dropped file";
                EXPECT_EQ(Text(view->SongLabelAt(row)), "Band - Drop") << "the row shows it";
                EXPECT_EQ(PaintColour(view->SongLabelAt(row)), RGB(255, 0, 0));
            } else {
                EXPECT_EQ(slotBytes(row), old) << "the row kept its file";
            }
        }
        if (c.changedRow < 0) {
            EXPECT_EQ(musicFiles(), before) << "nothing in the game folder changed";
        }
        ASSERT_EQ(nameBoxes.size(), c.boxNamingFile ? 1u : 0u);
        if (c.boxNamingFile) {
            EXPECT_NE(nameBoxes[0].find(outside), std::wstring::npos);
            nameBoxes.clear();
        }
        if (c.changeRefused) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_NE(dialogs.messages[0].text.find(config.In("notes.mp3")), std::string::npos);
            dialogs.messages.clear();
        }
        EXPECT_TRUE(dialogs.messages.empty()) << "no other box: " << dialogs.messages[0].text;
        EXPECT_TRUE(dialogs.openRequests.empty()) << "the dropped file is the choice";
    }
    EXPECT_EQ(form.PlayingIndex(), kPlayingRow) << "the preview plays on";
}

TEST_F(WinFormViewTest, APackDroppedOnTheWindowIsAppliedOnceTheUserSaysYesAsTheQtWindowDoes) {
    // A pack of one replaced slot, written from another game folder through the pack module,
    // grvx3-pack.dll beside the tests, which the window loads too.
    constexpr int kPackedRow = 6;
    fakes::TempGameFolder other;
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        fakes::TempGameFolder::Put(other.Music(core::StemOf(slot)), "");
        std::filesystem::resize_file(other.Music(core::StemOf(slot)), core::StockSizeOf(slot));
    }
    const std::string packed = fakes::Mp3Audio('K', 2000) + fakes::ID3v1Tag("Packed", "Band");
    fakes::TempGameFolder::Put(other.Music(core::StemOf(kPackedRow)), packed);
    core::Soundtrack source(files, dialogs);
    source.SetGameFolder(other.Path());
    std::string failure;
    const std::unique_ptr<pack::PackCodec> codec =
        pack::LoadPackCodec(&host::LoadNativeModuleEntry, failure);
    ASSERT_TRUE(codec) << failure;
    const std::string pack = config.In("saved.zip");
    ASSERT_EQ(pack::ExportPack(*codec, source, files, nullptr, pack, "test").size(), 1u);
    ui::WindowPacks packs(files, &host::LoadNativeModuleEntry);
    form.SetPacks(&packs);
    const std::wstring dropped = host::WideFromAnsi(pack);
    const std::string question = "Apply the soundtrack in \"saved.zip\" (1 track)?";
    const std::string before = fakes::TempGameFolder::Read(game.Music(core::StemOf(kPackedRow)));

    // On a row, No: the pack is not that row's file, and nothing is applied.
    DropOn(view->SongLabelAt(2), {dropped});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, question);
    EXPECT_EQ(dialogs.messages[0].buttons, host::MsgButtons::YesNo);
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(core::StemOf(kPackedRow))), before);
    EXPECT_NE(fakes::TempGameFolder::Read(game.Music(core::StemOf(2))), packed);
    dialogs.messages.clear();

    // Beside the rows, Yes: applied, and the row shows it.
    dialogs.answers.push_back(host::MsgAnswer::Yes);
    DropOn(view->Hint(), {dropped});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, question);
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(core::StemOf(kPackedRow))), packed);
    EXPECT_EQ(Text(view->SongLabelAt(kPackedRow)), "Band - Packed");
    EXPECT_EQ(PaintColour(view->SongLabelAt(kPackedRow)), RGB(255, 0, 0));
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Backup(core::StemOf(kPackedRow))), before);
}

// Runs the command-line program beside the tests' build, reached through Wine's drive for the
// whole disk, on `game` and answers its exit status; the window's messages are handled meanwhile,
// as they would be.
DWORD ChangeFromTheCommandLine(int row, const std::string& file, const std::string& game) {
    std::string program = std::string("Z:") + GRVX3_COMMAND_LINE_PROGRAM;
    std::replace(program.begin(), program.end(), '/', '\\');
    std::string commandLine = "\"" + program + "\" change " + std::to_string(row + 1) + " \"" +
                              file + "\" --game-folder \"" + game + "\" --loudness off";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &started)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return ::GetLastError();
    }
    ::CloseHandle(started.hThread);
    PumpUntil([&started] { return ::WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; },
              60000);
    DWORD status = STILL_ACTIVE;
    ::GetExitCodeProcess(started.hProcess, &status);
    ::CloseHandle(started.hProcess);
    return status;
}

TEST_F(WinFormViewTest, TheRowsFollowAChangeThatTheCommandLineProgramMakes) {
    constexpr int kRow = 3;
    ASSERT_EQ(form.Rows()[kRow].State, core::SlotState::Stock);
    const std::string tune = config.In("from the command line.mp3");
    fakes::TempGameFolder::Put(tune, fakes::Mp3Audio('E', 3000) + fakes::ID3v1Tag("Else", "Them"));
    ASSERT_EQ(ChangeFromTheCommandLine(kRow, tune, game.Path()), 0u);

    PumpUntil([this] { return form.Rows()[kRow].State == core::SlotState::Replaced; }, 10000);
    EXPECT_EQ(form.Rows()[kRow].State, core::SlotState::Replaced) << "the row follows the change";
    EXPECT_EQ(Text(view->SongLabelAt(kRow)), "Them - Else") << "and the window draws it";
    EXPECT_EQ(PaintColour(view->SongLabelAt(kRow)), RGB(255, 0, 0));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WinFormViewTest, AChangeWhileTheWindowsOwnMenuIsOpenIsAppliedOnceItCloses) {
    constexpr int kRow = 3;
    const std::string tune = config.In("meanwhile.mp3");
    fakes::TempGameFolder::Put(tune,
                               fakes::Mp3Audio('E', 3000) + fakes::ID3v1Tag("Meanwhile", "Them"));
    DWORD status = STILL_ACTIVE;
    std::string duringMenu;
    const auto menu =
        Press(view->SongLabelAt(kRow), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0, 5000, [&] {
            status = ChangeFromTheCommandLine(kRow, tune, game.Path());
            // Long past the quiet spell: the window has told the form, which
            // waits.
            Pump(4 * ui::kFolderQuietMilliseconds);
            duringMenu = form.Rows()[kRow].Caption;
        });
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(status, 0u) << "the change was made while the menu was open";
    EXPECT_EQ(duringMenu, core::TitleOf(kRow)) << "no row changes while the menu is open";
    PumpUntil([this] { return form.Rows()[kRow].State == core::SlotState::Replaced; }, 10000);
    EXPECT_EQ(Text(view->SongLabelAt(kRow)), "Them - Meanwhile") << "but once it has closed";
}

TEST_F(WinFormViewTest, TheKeysMoveTheFocusAlongTheRows) {
    // One walk from the window as it opened, each step from where the last one left the focus.
    struct Step {
        const char* keys;
        std::vector<WORD> sequence;
        int row;
    };
    const Step steps[] = {
        {.keys = "Tab into the list", .sequence = {VK_TAB}, .row = 0},
        {.keys = "Up at the top", .sequence = {VK_UP}, .row = 0},
        {.keys = "Down x4", .sequence = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, .row = 4},
        {.keys = "Up", .sequence = {VK_UP}, .row = 3},
        {.keys = "Tab stays in the list", .sequence = {VK_TAB}, .row = 3},
        {.keys = "End", .sequence = {VK_END}, .row = 19},
        {.keys = "Down at the bottom", .sequence = {VK_DOWN}, .row = 19},
        {.keys = "Up", .sequence = {VK_UP}, .row = 18},
        {.keys = "Home", .sequence = {VK_HOME}, .row = 0},
    };
    EXPECT_EQ(FocusedRow(), -1) << "no row has the focus before the keyboard is used";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        EXPECT_FALSE(Keys(step.sequence).has_value()) << "moving opens no menu";
        EXPECT_EQ(FocusedRow(), step.row);
    }
    EXPECT_EQ(form.SelectedIndex(), 0) << "moving the focus selects nothing";

    // The window gives the focus back to its row when it gets it again.
    ::SetFocus(view->Window());
    EXPECT_EQ(FocusedRow(), 0);
}

TEST_F(WinFormViewTest, TheFocusRectangleShowsOnlyWhileTheKeyboardIsInUse) {
    // A click first: the window is in the mouse's hands.
    Press(view->SongLabelAt(2), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, 100);
    Keys({VK_TAB, VK_DOWN, VK_DOWN});
    ASSERT_EQ(FocusedRow(), 2);
    EXPECT_GT(MarkedPixelsAround(2), 0) << "the focused row is framed";
    EXPECT_EQ(MarkedPixelsAround(1), 0) << "the row the focus left is not";

    Press(view->SongLabelAt(10), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, 100);
    EXPECT_EQ(FocusedRow(), 2) << "a click leaves the focus where it was";
    EXPECT_EQ(MarkedPixelsAround(2), 0) << "but the frame goes with the mouse's use";
}

TEST_F(WinFormViewTest, TheFocusRectangleFollowsTheNameWhenARestoreOrAChangeResizesIt) {
    // What the screen shows above the row, once a change of its name has been painted, must be
    // what a paint of the whole window shows: a frame of the name's new width, nothing of the old.
    auto expectFrameAsRepainted = [this](int row, LONG reach) {
        const int shown = MarkedPixelsAbove(row, reach);
        ::RedrawWindow(view->Window(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_GT(shown, 0) << "the focused row is framed";
        EXPECT_EQ(shown, MarkedPixelsAbove(row, reach)) << "the frame is not the name's width";
    };
    const std::string stem = core::StemOf(kReplacedRow);
    fakes::TempGameFolder::Put(game.Backup(stem), "");
    std::filesystem::resize_file(game.Backup(stem), core::StockSizeOf(kReplacedRow));
    Keys({VK_TAB, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
    ASSERT_EQ(FocusedRow(), kReplacedRow);
    HWND name = view->SongLabelAt(kReplacedRow);
    const LONG shortName = InParent(name).right;
    ASSERT_TRUE(Keys({VK_RETURN}, 'r', 5000).has_value());
    ASSERT_EQ(Text(name), core::TitleOf(kReplacedRow)) << "the restore put the stock title back";
    const LONG longName = InParent(name).right;
    ASSERT_GT(longName, shortName);
    ASSERT_EQ(FocusedRow(), kReplacedRow);
    {
        SCOPED_TRACE("restored: the name grew");
        expectFrameAsRepainted(kReplacedRow, longName + 4);
    }

    // A shorter name read again from the disk, as a change made elsewhere brings.
    fakes::TempGameFolder::Put(game.Music(stem),
                               std::string(3000, 'M') + fakes::ID3v1Tag("S", "A"));
    form.LoadTrackList();
    view->Render();
    ASSERT_EQ(Text(name), "A - S");
    SCOPED_TRACE("changed: the name shrank");
    expectFrameAsRepainted(kReplacedRow, longName + 4);
}

TEST_F(WinFormViewTest, TheMenuKeyShiftF10AndEnterOpenTheRowsMenuAtTheRow) {
    const auto shiftF10 =
        Keys({VK_TAB, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_SHIFT, VK_F10}, 0, 5000);
    ASSERT_TRUE(shiftF10.has_value());
    EXPECT_EQ(form.SelectedIndex(), 4) << "row 5's menu";
    EXPECT_EQ(shiftF10->items, (Items{{"&Change Track", true},
                                      {"&Restore Track", false},
                                      {"-", true},
                                      {"&Preview Track", true}}))
        << "a stock row has nothing to restore";
    RECT name{};
    ::GetWindowRect(view->SongLabelAt(4), &name);
    EXPECT_EQ(shiftF10->at.x, name.left) << "placed at the row";
    EXPECT_EQ(shiftF10->at.y, name.bottom);
    Pump(100);
    EXPECT_EQ(FocusedRow(), 4) << "the focus stays on the row, the menu bar is not entered";

    // Enter on the replaced row opens its menu, and its preview item starts a preview.
    const auto enter = Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 'p', 5000);
    ASSERT_TRUE(enter.has_value());
    EXPECT_EQ(form.SelectedIndex(), kReplacedRow);
    EXPECT_TRUE(enter->items[1].second) << "a replaced row can be restored";
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(form.PlayingIndex(), kReplacedRow);

    const auto menuKey = Keys({VK_APPS}, 0, 5000);
    ASSERT_TRUE(menuKey.has_value());
    EXPECT_EQ(menuKey->items[3], (std::pair<std::string, bool>{"Sto&p Track", true}));
    EXPECT_FALSE(menuKey->items[0].second) << "the playing row cannot be changed";
    EXPECT_EQ(player.calls.size(), 1u) << "a dismissed menu runs nothing";
}

TEST_F(WinFormViewTest, AScreenReaderHearsEachRowAsItsNumberAndNameWithItsState) {
    constexpr int kStockRow = 4;
    struct Case {
        int row;
        std::string name;
        const char* state;
        std::string caption;  // what the label still draws
    };
    const Case cases[] = {
        {.row = kStockRow,
         .name = "05, " + core::TitleOf(kStockRow),
         .state = "stock",
         .caption = core::TitleOf(kStockRow)},
        {.row = kReplacedRow,
         .name = "08, Caf\xE9 - Song",
         .state = "replaced",
         .caption = "Caf\xE9 - Song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        HWND label = view->SongLabelAt(c.row);
        const AccessibleObject row(label);
        ASSERT_EQ(row.result, S_OK);
        EXPECT_EQ(row.Name(), c.name);
        EXPECT_EQ(row.Description(), c.state);
        EXPECT_EQ(Text(label), c.caption) << "the label draws its caption as before";
        HWND found = nullptr;
        EXPECT_EQ(::WindowFromAccessibleObject(row.object, &found), S_OK);
        EXPECT_EQ(found, label) << "a reader finds the label's window from the row";
        EXPECT_EQ(row.Number(&IAccessible::get_accRole), ROLE_SYSTEM_STATICTEXT);
    }
    // The number beside it is read as the text it shows.
    const AccessibleObject number(view->IndexLabelAt(kStockRow));
    ASSERT_EQ(number.result, S_OK);
    EXPECT_EQ(number.Name(), "05 :");

    // A reader that keeps the row's object hears its state change, and is told of each change.
    HWND label = view->SongLabelAt(kStockRow);
    const AccessibleObject row(label);
    ASSERT_EQ(row.result, S_OK);
    std::vector<HWND> describedAnew;
    g_describedAnew = &describedAnew;
    HWINEVENTHOOK hook = ::SetWinEventHook(
        EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
        RecordDescriptionChange, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(RightPress(label, 'p').has_value());
    ASSERT_EQ(form.PlayingIndex(), kStockRow);
    Pump(50);
    EXPECT_EQ(row.Description(), "playing");
    EXPECT_EQ(describedAnew, std::vector<HWND>{label});
    describedAnew.clear();
    ASSERT_TRUE(RightPress(label, 'p').has_value());
    Pump(50);
    EXPECT_EQ(row.Description(), "stock");
    EXPECT_EQ(describedAnew, std::vector<HWND>{label});
    ::UnhookWinEvent(hook);
    g_describedAnew = nullptr;
    EXPECT_EQ(row.Name(), "05, " + core::TitleOf(kStockRow)) << "the name stays";

    // The keyboard's row is the focused one; every row can take the focus.
    Keys({VK_TAB, VK_DOWN});
    ASSERT_EQ(FocusedRow(), 1);
    for (int r : {0, 1}) {
        SCOPED_TRACE(r);
        const long state =
            AccessibleObject(view->SongLabelAt(r)).Number(&IAccessible::get_accState);
        EXPECT_NE(state & STATE_SYSTEM_FOCUSABLE, 0);
        EXPECT_EQ((state & STATE_SYSTEM_FOCUSED) != 0, r == 1);
    }

    // A reader that still holds a row once the window has gone is told so.
    view.reset();
    EXPECT_EQ(row.Name(), "(failed)");
}

}  // namespace
