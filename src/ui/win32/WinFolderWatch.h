#pragma once

#include <windows.h>

#include <string>
#include <thread>

#include "ui/FolderWatch.h"

namespace ui {

// A watch on one folder through the system's change notifications: a thread of its own waits for
// them and posts `message` to `window` for each, which the window's thread then handles. A name
// made, removed or renamed and a file written or resized count. The window coalesces the
// messages itself (kFolderQuietMilliseconds).
class WinFolderWatch final : public FolderWatch {
public:
    WinFolderWatch(HWND window, UINT message);
    // Stops the thread before the watch goes.
    ~WinFolderWatch() override;
    WinFolderWatch(const WinFolderWatch&) = delete;
    WinFolderWatch& operator=(const WinFolderWatch&) = delete;

    void Watch(const std::string& folder) override;

private:
    void Stop();

    HWND m_window;
    UINT m_message;
    HANDLE m_stop;  // an event that tells the thread to end
    std::thread m_thread;
};

}  // namespace ui
