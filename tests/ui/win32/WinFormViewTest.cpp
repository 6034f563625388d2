// The real Win32 window on the test display: geometry and style, captions, fonts, colours, the
// menu bar, and mouse presses that reach the form through the labels and open the context menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Catalogue.h"
#include "fakes/IndexCaptions.h"
#include "fakes/WindowTestHost.h"
#include "host/GameLocation.h"
#include "ui/frmMain.h"
#include "ui/win32/WinFormView.h"

namespace {

constexpr int kReplacedRow = 7;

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
    if (g_watch->choose != 0) {
        ::PostMessageA(popup, WM_CHAR, static_cast<WPARAM>(g_watch->choose), 0);
    } else {
        ::EndMenu();
    }
}

class WinFormViewTest : public ::testing::Test, protected fakes::WindowTestHost<CountingProgram> {
protected:
    void SetUp() override {
        MakeSoundtrack(kReplacedRow, "Caf\xE9", "Song");
        host::SaveInstallPath(settings, game.Path());
        form.Form_Load();
        view = std::make_unique<ui::WinFormView>(form, ::GetModuleHandleA(nullptr));
        ASSERT_NE(view->Window(), nullptr);
        // Other programs' windows on the test display stay below it, so the presses land here.
        ::SetWindowPos(view->Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::ShowWindow(view->Window(), SW_SHOWNORMAL);
        ::UpdateWindow(view->Window());
        Pump(50);
    }

    // Presses a mouse button with the system's mouse on a point of `label`, as a user would, and
    // answers what the menu showed if one opened within `wait` milliseconds. In the menu the item
    // with the access key `choose` is chosen, or the menu is dismissed.
    std::optional<OpenMenu> Press(HWND label, DWORD downFlag, DWORD upFlag, char choose,
                                  DWORD wait) {
        MenuWatch watch{choose, ::GetTickCount64() + wait, std::nullopt};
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

    ui::frmMain form{Services()};
    std::unique_ptr<ui::WinFormView> view;
    POINT pressedAt{};
};

TEST_F(WinFormViewTest, TheWindowHasItsFixedClientSizeCaptionAndNoMinimiseOrMaximiseButton) {
    HWND window = view->Window();
    EXPECT_EQ(Text(window), "GRVX3 Soundtrack Editor");
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 279);
    EXPECT_EQ(client.bottom, 345);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(style & WS_SYSMENU, 0u);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);

    ICONINFO icon{};
    ASSERT_TRUE(
        ::GetIconInfo(reinterpret_cast<HICON>(::GetClassLongPtrA(window, GCLP_HICON)), &icon));
    BITMAP mask{};
    ::GetObjectA(icon.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32) << "the window shows its own 32 x 32 icon";
    ::DeleteObject(icon.hbmMask);
    ::DeleteObject(icon.hbmColor);
}

TEST_F(WinFormViewTest, LabelsSitAtTheirPositionsWithTheirCaptionsAndFonts) {
    auto checkFont = [](HWND label, LONG weight, bool italic) {
        const LOGFONTA font = FontOf(label);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(font.lfHeight, -11) << "8.25 points at 96 dots per inch";
        EXPECT_EQ(font.lfWeight, weight);
        EXPECT_EQ(font.lfItalic != 0, italic);
    };
    // Each label is as wide as its text in its own font, and one line high.
    auto checkSize = [](HWND label) {
        const std::string text = Text(label);
        HDC dc = ::GetDC(label);
        HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, previous);
        ::ReleaseDC(label, dc);
        const RECT rect = InParent(label);
        EXPECT_GT(extent.cx, 0);
        EXPECT_EQ(rect.right - rect.left, extent.cx);
        EXPECT_EQ(rect.bottom - rect.top, 13);
    };
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        HWND number = view->IndexLabelAt(i);
        HWND song = view->SongLabelAt(i);
        EXPECT_EQ(Text(number), fakes::kIndexCaptions[i]);
        EXPECT_EQ(InParent(number).left, 8);
        EXPECT_EQ(InParent(number).top, 8 + 16 * i);
        EXPECT_EQ(InParent(song).left, 32);
        EXPECT_EQ(InParent(song).top, 8 + 16 * i);
        checkFont(number, FW_BOLD, false);
        checkFont(song, FW_NORMAL, false);
        checkSize(number);
        checkSize(song);
    }
    EXPECT_EQ(Text(view->SongLabelAt(0)), core::TitleOf(0));
    // The tag's bytes are shown as they are, in the system's code page.
    EXPECT_EQ(Text(view->SongLabelAt(kReplacedRow)), "Caf\xE9 - Song");
    EXPECT_EQ(Text(view->Hint()), "* right click track to edit");
    EXPECT_EQ(InParent(view->Hint()).left, 160);
    EXPECT_EQ(InParent(view->Hint()).top, 328);
    checkFont(view->Hint(), FW_NORMAL, true);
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

}  // namespace
