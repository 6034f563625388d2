// The Win32 window's watch on the music folder over Wine's real file system: each kind of change
// reaches the window as the watch's message, and a folder watched anew takes the old one's place.
#include "ui/win32/WinFolderWatch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

constexpr UINT kChanged = WM_APP + 7;

class WinFolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        ScratchFolder::Put(folder.In("orbit.mus"), "stock");
        watch.Watch(folder.Path());
    }
    void TearDown() override { ::DestroyWindow(window); }

    // Whether the watch's message reaches the window within `milliseconds`; every one that came
    // meanwhile is taken, so the next change starts afresh.
    bool Told(DWORD milliseconds = 5000) {
        const ULONGLONG end = ::GetTickCount64() + milliseconds;
        bool told = false;
        MSG message{};
        while (::GetTickCount64() < end) {
            while (::PeekMessageA(&message, window, kChanged, kChanged, PM_REMOVE)) {
                told = true;
            }
            if (told) {
                ::Sleep(100);  // the rest of the change's burst
                while (::PeekMessageA(&message, window, kChanged, kChanged, PM_REMOVE)) {
                }
                return true;
            }
            ::Sleep(10);
        }
        return false;
    }

    ScratchFolder folder;
    // A window that only takes messages, as the editor's own does.
    HWND window = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    ui::WinFolderWatch watch{window, kChanged};
};

TEST_F(WinFolderWatchTest, EachKindOfChangeReachesTheWindow) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {.what = "a staged copy renamed over the slot",
         .change =
             [this] {
                 ScratchFolder::Put(folder.In("orbit.mus.1-1.grvx3tmp"), "new");
                 std::filesystem::rename(folder.In("orbit.mus.1-1.grvx3tmp"),
                                         folder.In("orbit.mus"));
             }},
        {.what = "written in place",
         .change = [this] { std::ofstream(folder.In("orbit.mus"), std::ios::app) << "more"; }},
        {.what = "removed", .change = [this] { std::filesystem::remove(folder.In("orbit.mus")); }},
    };
    EXPECT_FALSE(Told(300)) << "nothing changed yet";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(Told());
    }
}

TEST_F(WinFolderWatchTest, AnotherFolderTakesThePlaceOfTheFirst) {
    ScratchFolder other;
    watch.Watch(other.Path());
    ScratchFolder::Put(folder.In("orbit.mus"), "changed in the old folder");
    EXPECT_FALSE(Told(500));
    ScratchFolder::Put(other.In("orbit.mus"), "made in the new one");
    EXPECT_TRUE(Told());
}

TEST_F(WinFolderWatchTest, AFolderThatCannotBeWatchedIsLeftWithoutAWord) {
    watch.Watch(folder.In("no such folder"));
    ScratchFolder::Put(folder.In("orbit.mus"), "changed");
    EXPECT_FALSE(Told(500)) << "the first folder is no longer watched either";
}

}  // namespace
