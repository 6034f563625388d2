#include "ui/win32/WinFolderWatch.h"

namespace ui {

namespace {

// What counts as a change of the folder: a name made, removed or renamed (a staged copy, the
// rename over a slot), and a file written or resized in its place.
constexpr DWORD kChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// Waits for `changes` until `stop` is set, posting `message` to `window` for each.
void WaitForChanges(HANDLE changes, HANDLE stop, HWND window, UINT message) {
    const HANDLE waited[] = {stop, changes};
    while (::WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        ::PostMessageA(window, message, 0, 0);
        if (!::FindNextChangeNotification(changes)) {
            break;
        }
    }
    ::FindCloseChangeNotification(changes);
}

}  // namespace

WinFolderWatch::WinFolderWatch(HWND window, UINT message)
    : m_window(window), m_message(message), m_stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

WinFolderWatch::~WinFolderWatch() {
    Stop();
    if (m_stop != nullptr) {
        ::CloseHandle(m_stop);
    }
}

void WinFolderWatch::Stop() {
    if (m_thread.joinable()) {
        ::SetEvent(m_stop);
        m_thread.join();
        ::ResetEvent(m_stop);
    }
}

void WinFolderWatch::Watch(const std::string& folder) {
    Stop();
    if (m_stop == nullptr) {
        return;
    }
    // Asked for here, so a folder that cannot be watched starts no thread.
    const HANDLE changes = ::FindFirstChangeNotificationA(folder.c_str(), FALSE, kChanges);
    if (changes == INVALID_HANDLE_VALUE) {
        return;
    }
    m_thread = std::thread(WaitForChanges, changes, m_stop, m_window, m_message);
}

}  // namespace ui
