#include "ui/win32/WinJobRunner.h"

#include <commctrl.h>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace ui {

namespace {

// The bar's scale: the job's fraction in thousandths.
constexpr DWORD kRedrawMs = kProgressRedrawMilliseconds;
constexpr int kBarId = 100;
constexpr UINT_PTR kBusySubclass = 1;

// The messages that keep a window alive without its user's input.
constexpr UINT kOwnMessages = QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER;
constexpr UINT kOwnMessageFilter = PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;

// What the progress window shares with the job.
struct JobState {
    host::Cancellation cancel;
    std::atomic<double> done{-1};  // below 0 until the job reports
};

void AskToStop(HWND progress, JobState& state) {
    state.cancel.Cancel();
    // One press is enough: the window goes when the job has stopped.
    ::EnableWindow(::GetDlgItem(progress, IDCANCEL), FALSE);
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<JobState*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && state != nullptr) {
                AskToStop(window, *state);
                return 0;
            }
            break;
        case WM_CLOSE:
            // The close box cancels; the window itself goes with the job.
            if (state != nullptr) {
                AskToStop(window, *state);
            }
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// Over the owner while a job runs: the busy cursor, and no close, which would end the program
// with a copy half made.
LRESULT CALLBACK OwnerWhileBusy(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    switch (message) {
        case WM_SETCURSOR:
            ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // the hourglass
            return TRUE;
        case WM_CLOSE:
            return 0;
        default:
            return ::DefSubclassProc(window, message, wParam, lParam);
    }
}

void RegisterProgressClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (::GetClassInfoExA(instance, kProgressClassName, &windowClass)) {
        return;
    }
    windowClass.lpfnWndProc = ProgressProc;
    windowClass.hInstance = instance;
    // The arrow with the hourglass: busy, but the Cancel button takes a click.
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32650));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kProgressClassName;
    ::RegisterClassExA(&windowClass);
}

// The progress window and its font, for as long as it lives; the owner takes no input meanwhile.
class ProgressWindow {
public:
    ProgressWindow(HINSTANCE instance, HWND owner, JobState& state) : m_owner(owner) {
        RegisterProgressClass(instance);
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            m_font = ::CreateFontIndirectA(&metrics.lfMessageFont);
        }
        HDC screen = ::GetDC(owner);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(owner, screen);
        auto px = [dpi](int at96) { return ::MulDiv(at96, dpi > 0 ? dpi : 96, 96); };

        constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        RECT frame{0, 0, px(260), px(96)};
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        RECT over{};
        if (owner == nullptr || !::GetWindowRect(owner, &over)) {
            over = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        }
        char title[256] = {};
        if (owner != nullptr) {
            ::GetWindowTextA(owner, title, sizeof title);
        }
        m_window = ::CreateWindowExA(
            kExStyle, kProgressClassName, title, kStyle, (over.left + over.right - width) / 2,
            (over.top + over.bottom - height) / 2, width, height, owner, nullptr, instance, &state);
        if (m_window == nullptr) {
            return;
        }
        Child("STATIC", kProgressText, SS_LEFT, px(12), px(12), px(236), px(16), 0, instance);
        m_bar = Child(PROGRESS_CLASSA, "", 0, px(12), px(34), px(236), px(16), kBarId, instance);
        ::SendMessageA(m_bar, PBM_SETRANGE32, 0, kProgressSteps);
        HWND cancel = Child("BUTTON", "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, px(172), px(62),
                            px(76), px(24), IDCANCEL, instance);
        if (owner != nullptr) {
            ::EnableWindow(owner, FALSE);
        }
        ::ShowWindow(m_window, SW_SHOW);
        ::SetFocus(cancel);
    }

    ~ProgressWindow() {
        // The owner takes input again before the progress window goes, so that the system hands
        // the activation back to it rather than to another program's window.
        if (m_owner != nullptr) {
            ::EnableWindow(m_owner, TRUE);
        }
        if (m_window != nullptr) {
            ::DestroyWindow(m_window);
        }
        if (m_font != nullptr) {
            ::DeleteObject(m_font);
        }
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND Window() const { return m_window; }

    void Show(double done) {
        if (done >= 0) {
            ::SendMessageA(m_bar, PBM_SETPOS, static_cast<WPARAM>(done * kProgressSteps), 0);
        }
    }

private:
    HWND Child(const char* className, const char* text, DWORD style, int x, int y, int width,
               int height, int id, HINSTANCE instance) {
        HWND child = ::CreateWindowExA(
            0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, m_window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (m_font != nullptr) {
            ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        }
        return child;
    }

    HWND m_owner;
    HWND m_window = nullptr;
    HWND m_bar = nullptr;
    HFONT m_font = nullptr;
};

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Dispatches the queued messages that `filter` lets through, the progress window's keys
// (Tab, Enter, Esc) to it; a WM_QUIT met here is kept for the caller's own loop to find. While the
// progress window shows, input for any other window is dropped: a click queued for the owner
// before it was disabled would reach it all the same, and start another operation.
void Pump(UINT filter, HWND progress, bool& quit, WPARAM& quitCode) {
    MSG message{};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | filter)) {
        if (message.message == WM_QUIT) {
            quit = true;
            quitCode = message.wParam;
            continue;
        }
        if (progress != nullptr && IsInput(message.message) && message.hwnd != progress &&
            !::IsChild(progress, message.hwnd)) {
            continue;
        }
        if (progress != nullptr && ::IsDialogMessageA(progress, &message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

}  // namespace

bool WinJobRunner::Run(const host::Job& job) {
    JobState state;
    bool answer = false;
    std::exception_ptr failure;
    HANDLE finished = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (finished == nullptr) {
        // Without the event there is no waiting for the thread: the job runs here.
        return job(host::JobControl{.Progress = {}, .Cancel = &state.cancel});
    }
    const bool subclassed =
        m_owner != nullptr && ::SetWindowSubclass(m_owner, OwnerWhileBusy, kBusySubclass, 0);
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
    bool quit = false;
    WPARAM quitCode = 0;
    {
        // Joined before `finished` is closed and `state` goes.
        const std::jthread worker([&] {
            try {
                answer = job(
                    host::JobControl{.Progress = [&state](double done) { state.done.store(done); },
                                     .Cancel = &state.cancel});
            } catch (...) {
                failure = std::current_exception();
            }
            ::SetEvent(finished);
        });
        const ULONGLONG start = ::GetTickCount64();
        std::unique_ptr<ProgressWindow> progress;
        for (;;) {
            Pump(progress ? 0 : kOwnMessageFilter, progress ? progress->Window() : nullptr, quit,
                 quitCode);
            const ULONGLONG elapsed = ::GetTickCount64() - start;
            if (!progress && elapsed >= kProgressDelayMs) {
                progress = std::make_unique<ProgressWindow>(m_instance, m_owner, state);
            }
            if (progress) {
                progress->Show(state.done.load());
            }
            const DWORD wait =
                progress ? kRedrawMs : static_cast<DWORD>(kProgressDelayMs - elapsed);
            if (::MsgWaitForMultipleObjects(1, &finished, FALSE, wait,
                                            progress ? QS_ALLINPUT : kOwnMessages) ==
                WAIT_OBJECT_0) {
                break;
            }
        }
    }
    ::CloseHandle(finished);
    if (subclassed) {
        ::RemoveWindowSubclass(m_owner, OwnerWhileBusy, kBusySubclass);
    }
    ::SetCursor(before);
    if (quit) {
        ::PostQuitMessage(static_cast<int>(quitCode));
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return answer;
}

}  // namespace ui
