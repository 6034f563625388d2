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

#include "fakes/WaitFor.h"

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
        return fakes::WaitFor(
            [&] { return seen.ticks >= 5 && seen.paints >= paintsBefore + 2 && seen.posted > 0; });
    });
    EXPECT_TRUE(answer) << seen.ticks << " ticks, " << seen.paints - paintsBefore << " paints";
    EXPECT_NE(worker, caller);
    EXPECT_EQ(answered, 42u);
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

}  // namespace
