// The Win32 window's job runner under Wine: the job runs on another thread while the window's
// thread goes on taking its own messages (paints, timers, posted and sent ones), a quick job shows
// no progress window, a slow one shows it with the job's progress over a disabled owner, and its
// Cancel reaches the job.
#include "ui/win32/WinJobRunner.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/Catalogue.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/Mp3Frames.h"
#include "fakes/WaitFor.h"
#include "fakes/WindowTestHost.h"
#include "host/GameLocation.h"
#include "ui/frmMain.h"
#include "ui/win32/WinDialogs.h"
#include "ui/win32/WinFormView.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kPosted = WM_APP + 1;
constexpr UINT kSent = WM_APP + 2;
constexpr UINT_PTR kTick = 1;

// What the owner's thread did while a job ran, counted by its window procedure.
struct Seen {
    std::atomic<int> ticks{0};
    std::atomic<int> paints{0};
    std::atomic<int> posted{0};
    bool progressShown = false;
    bool ownerDisabled = false;
    ULONGLONG shownAt = 0;
    LRESULT barAtCancel = -1;
    bool cancelOnShow = false;
};
Seen* g_seen = nullptr;

// Looks for the progress window on each tick; presses its Cancel once the bar shows the job's
// progress, as a user would.
void LookForProgress(HWND owner) {
    HWND progress = ::FindWindowA(ui::kProgressClassName, nullptr);
    if (progress == nullptr || !::IsWindowVisible(progress)) {
        return;
    }
    if (!g_seen->progressShown) {
        g_seen->progressShown = true;
        g_seen->shownAt = ::GetTickCount64();
    }
    g_seen->ownerDisabled = !::IsWindowEnabled(owner);
    HWND bar = ::FindWindowExA(progress, nullptr, PROGRESS_CLASSA, nullptr);
    const LRESULT at = ::SendMessageA(bar, PBM_GETPOS, 0, 0);
    if (g_seen->cancelOnShow && at > 0 && g_seen->barAtCancel < 0) {
        g_seen->barAtCancel = at;
        ::SendMessageA(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    }
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            ++g_seen->ticks;
            ::InvalidateRect(window, nullptr, TRUE);
            LookForProgress(window);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            ++g_seen->paints;
            return 0;
        }
        case kPosted:
            ++g_seen->posted;
            return 0;
        case kSent:
            return 42;
        default:
            return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

class WinJobRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = &seen;
        HINSTANCE instance = ::GetModuleHandleA(nullptr);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "GRVX3JobRunnerTestOwner";
        ::RegisterClassA(&windowClass);
        owner = ::CreateWindowExA(0, windowClass.lpszClassName, "Owner", WS_OVERLAPPEDWINDOW, 100,
                                  100, 300, 200, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(owner, nullptr);
        ::ShowWindow(owner, SW_SHOW);
        ::UpdateWindow(owner);
        ::SetTimer(owner, kTick, 10, nullptr);
        runner.SetOwner(owner);
    }
    void TearDown() override {
        ::KillTimer(owner, kTick);
        ::DestroyWindow(owner);
        g_seen = nullptr;
    }

    Seen seen;
    HWND owner = nullptr;
    ui::WinJobRunner runner{::GetModuleHandleA(nullptr)};
};

TEST_F(WinJobRunnerTest, TheWindowTakesItsOwnMessagesWhileAJobRunsOnAnotherThread) {
    const DWORD caller = ::GetCurrentThreadId();
    DWORD worker = 0;
    DWORD_PTR answered = 0;
    const int paintsBefore = seen.paints;
    const bool answer = runner.Run([&](const host::JobControl&) {
        worker = ::GetCurrentThreadId();
        ::PostMessageA(owner, kPosted, 0, 0);
        // A message sent from another thread is answered only by a thread that takes messages.
        ::SendMessageTimeoutA(owner, kSent, 0, 0, SMTO_NORMAL, 5000, &answered);
        // A close meanwhile is refused: it would end the program with the job half done.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutA(owner, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored);
        return fakes::WaitFor(
            [&] { return seen.ticks >= 5 && seen.paints >= paintsBefore + 2 && seen.posted > 0; });
    });
    EXPECT_TRUE(answer) << seen.ticks << " ticks, " << seen.paints - paintsBefore << " paints";
    EXPECT_NE(worker, caller);
    EXPECT_EQ(answered, 42u);
    EXPECT_TRUE(::IsWindow(owner));
    // Quicker than the delay: no progress window, and the owner never disabled.
    EXPECT_FALSE(seen.progressShown);
    EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(WinJobRunnerTest, ASlowJobShowsItsProgressAfterADelayAndItsCancelStopsIt) {
    seen.cancelOnShow = true;
    bool sawCancel = false;
    const ULONGLONG start = ::GetTickCount64();
    const bool answer = runner.Run(fakes::JobUntilCancelled(0.4, sawCancel));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(sawCancel);
    ASSERT_TRUE(seen.progressShown);
    EXPECT_GE(seen.shownAt - start, ui::WinJobRunner::kProgressDelayMs);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_EQ(seen.barAtCancel, 400);
    // The window goes with the job, and the owner takes input again.
    EXPECT_EQ(::FindWindowA(ui::kProgressClassName, nullptr), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(WinJobRunnerTest, WhatTheJobThrowsIsThrownOnTheCallersThread) {
    EXPECT_THROW(runner.Run([](const host::JobControl&) -> bool {
        std::this_thread::sleep_for(std::chrono::milliseconds(ui::WinJobRunner::kProgressDelayMs) +
                                    50ms);
        throw std::runtime_error("disk full");
    }),
                 std::runtime_error);
    EXPECT_EQ(::FindWindowA(ui::kProgressClassName, nullptr), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner));
}

// The process as the window sees it in a test: it never ends.
class StayingProgram : public ui::ProgramControl {
public:
    void EndProgram() override {}
    std::string ToolFolder() override { return "Z:\\nonexistent"; }
};

TEST(WinJobRunnerWindowTest, ASlowCopyRunsOffTheWindowsThreadWhileTheWindowAnswersAndShowsIt) {
    constexpr int kRow = 3;
    fakes::WindowTestHost<StayingProgram> test;
    test.MakeSoundtrack(7, "Band", "Song");
    host::SaveInstallPath(test.settings, test.game.Path());
    fakes::FaultyFileSystem files;
    ui::frmMain form({files, test.dialogs, test.settings, test.player, test.starter, test.program});
    form.Form_Load();
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    // The drop's name check is the only dialog the view itself uses; nothing is dropped here.
    ui::WinDialogs dropChecks;
    ui::WinFormView view(form, instance, dropChecks);
    ASSERT_NE(view.Window(), nullptr);
    ::ShowWindow(view.Window(), SW_SHOWNORMAL);
    ui::WinJobRunner jobs(instance);
    jobs.SetOwner(view.Window());
    form.SetJobRunner(&jobs);

    // The copy of the chosen file waits until the window has answered a message sent to it from
    // the copy's thread and has shown the progress window.
    const std::string musicName = core::StemOf(kRow) + ".mus";
    const DWORD windowThread = ::GetCurrentThreadId();
    DWORD copyThread = 0;
    bool answered = false;
    bool progressShown = false;
    files.beforeStep = [&](fakes::FaultyFileSystem::Step step, const std::string& path) {
        if (step != fakes::FaultyFileSystem::Step::StageCopy || !path.ends_with(musicName)) {
            return;
        }
        copyThread = ::GetCurrentThreadId();
        DWORD_PTR length = 0;
        answered = ::SendMessageTimeoutA(view.Window(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000,
                                         &length) != 0 &&
                   length > 0;
        progressShown = fakes::WaitFor([] {
            HWND progress = ::FindWindowA(ui::kProgressClassName, nullptr);
            return progress != nullptr && ::IsWindowVisible(progress);
        });
    };
    const std::string chosen = test.game.In("slow song.mp3");
    const std::string bytes = fakes::Mp3Audio('Z', 2000) + fakes::ID3v1Tag("Slow", "Band");
    fakes::TempGameFolder::Put(chosen, bytes);
    form.DropFile(kRow, chosen);

    EXPECT_NE(copyThread, 0u);
    EXPECT_NE(copyThread, windowThread);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(fakes::TempGameFolder::Read(test.game.Music(core::StemOf(kRow))), bytes);
    EXPECT_TRUE(test.dialogs.messages.empty());
    EXPECT_EQ(::FindWindowA(ui::kProgressClassName, nullptr), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(view.Window()));
}

}  // namespace
