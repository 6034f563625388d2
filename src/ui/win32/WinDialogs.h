#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/Dialogs.h"
#include "ui/win32/WinDialogCalls.h"

namespace ui {

// Message boxes, the open-file dialog and the folder picker of Windows, all modal and owned by
// the main window. The window is made after the services that it is given, so its handle can be
// set later; until then the dialogs have no owner. Call on the user-interface thread only.
// The texts given and answered are bytes in the ANSI code page, as the system's ANSI calls take
// them; the boxes and the open-file dialog show their characters through the wide calls.
class WinDialogs final : public host::Dialogs {
public:
    explicit WinDialogs(std::uintptr_t owner = 0, WinDialogCalls calls = SystemDialogCalls());

    // The window (an HWND) that owns every dialog from now on.
    void SetOwner(std::uintptr_t owner) { m_owner = owner; }

    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons = host::MsgButtons::OK,
                           const std::string& title = host::kAppTitle) override;

    // The filter is pairs of description and pattern, each ended by NUL; the NUL that ends the
    // last pattern and the empty pair that ends the list may be left out. The dialog lists every
    // file, but answers only a path that the ANSI code page can carry: any other is refused with
    // a box that names the path and the code page, and the answer is then empty, as for a cancel.
    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                               const std::string& InitialName, const std::string& Filter,
                               const std::string& InitialDir,
                               const std::string& DefaultExt) override;

    std::string BrowseFolder(const std::string& Prompt) override;

    // A path the user gave (chosen in the open-file dialog, or dropped on the window) as bytes of
    // the ANSI code page; none, after a box that names the path and the code page, when the code
    // page cannot carry it.
    std::optional<std::string> UsablePath(const std::wstring& path);

    // The lengths of the file and file-title buffers of the open-file dialog and of the path
    // buffer of the folder picker, in characters with their NUL.
    static constexpr std::size_t kFileBufferLength = 250;
    static constexpr std::size_t kFileTitleBufferLength = 255;
    static constexpr std::size_t kFolderPathBufferLength = 512;

private:
    std::uintptr_t m_owner;
    WinDialogCalls m_calls;
};

}  // namespace ui
