#include "ui/win32/WinDialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "host/win32/AnsiText.h"
#include "ui/win32/ComApartment.h"

namespace ui {

namespace {

HWND AsWindow(std::uintptr_t handle) {
    return reinterpret_cast<HWND>(handle);
}

// Empty text leaves the choice to the dialog, which a null pointer asks for.
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The text in `buffer` up to its first NUL; empty when the call wrote no NUL at all, since a
// path cut off at the buffer's end names some other file or none.
template <typename Text>
Text UpToNul(const Text& buffer) {
    const std::size_t end = buffer.find(typename Text::value_type{});
    return end == Text::npos ? Text() : buffer.substr(0, end);
}

// Why a chosen file is refused. The editor keeps every name as bytes in the system's code page
// for programs, as the game's own files and tags hold them, so a name that the code page cannot
// carry would reach the copy as some other name, or none.
std::wstring UnusableNameMessage(const std::wstring& path, unsigned codePage) {
    return L"The file \"" + path +
           L"\" cannot be used: its name holds characters that this system's code page (" +
           std::to_wstring(codePage) +
           L") cannot carry. Rename the file, or copy it to a name without them, and choose it "
           L"again.";
}

}  // namespace

WinDialogs::WinDialogs(std::uintptr_t owner, WinDialogCalls calls)
    : m_owner(owner), m_calls(std::move(calls)) {}

host::MsgAnswer WinDialogs::MsgBox(const std::string& text, host::MsgButtons buttons,
                                   const std::string& title) {
    // The box reads the bytes as MessageBoxA would, in the ANSI code page.
    const std::wstring wideText = host::WideFromAnsi(text);
    const std::wstring wideTitle = host::WideFromAnsi(title);
    if (buttons == host::MsgButtons::OK) {
        m_calls.messageBox(m_owner, wideText.c_str(), wideTitle.c_str(), MB_OK);
        return host::MsgAnswer::OK;
    }
    // A box that could not be shown counts as No: the question's Yes starts something.
    return m_calls.messageBox(m_owner, wideText.c_str(), wideTitle.c_str(), MB_YESNO) == IDYES
               ? host::MsgAnswer::Yes
               : host::MsgAnswer::No;
}

std::string WinDialogs::ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                                       const std::string& InitialName, const std::string& Filter,
                                       const std::string& InitialDir,
                                       const std::string& DefaultExt) {
    if (DialogMode != 1) {
        return {};
    }
    // The dialog reads the filter up to an empty pair, that is up to two NULs in a row; the NUL
    // after the string's last character is the second one.
    std::wstring filter = host::WideFromAnsi(Filter);
    if (!filter.empty() && filter.back() != L'\0') {
        filter += L'\0';
    }
    const std::wstring initialDir = host::WideFromAnsi(InitialDir);
    const std::wstring title = host::WideFromAnsi(DialogTitle);
    const std::wstring defaultExt = host::WideFromAnsi(DefaultExt);
    // The file name box starts with InitialName; the dialog writes the chosen path over it.
    std::wstring file(kFileBufferLength, L'\0');
    host::WideFromAnsi(InitialName).copy(file.data(), kFileBufferLength - 1);
    std::wstring fileTitle(kFileTitleBufferLength, L'\0');

    OPENFILENAMEW record{};
    // The record's first form, without the fields that later dialogs added; 76 bytes on 32-bit
    // Windows, more on 64-bit, where its pointers are wider.
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    record.hwndOwner = AsWindow(m_owner);
    record.hInstance = nullptr;
    record.lpstrFilter = OrNull(filter);
    record.lpstrCustomFilter = nullptr;
    record.nMaxCustFilter = 0;
    record.nFilterIndex = 1;
    record.lpstrFile = file.data();
    record.nMaxFile = kFileBufferLength;
    record.lpstrFileTitle = fileTitle.data();
    record.nMaxFileTitle = kFileTitleBufferLength;
    record.lpstrInitialDir = OrNull(initialDir);
    record.lpstrTitle = OrNull(title);
    // A typed name of a file that does not exist is refused by the dialog with its own message,
    // so the user can correct it instead of the change ending without a word. The default
    // extension is added only to a name without one, and only a name that then exists comes
    // back. The read-only box would mean nothing here, and the process's current folder stays
    // where it was.
    record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    record.nFileOffset = 0;
    record.nFileExtension = 0;
    record.lpstrDefExt = OrNull(defaultExt);
    record.lCustData = 0;
    record.lpfnHook = nullptr;
    record.lpTemplateName = nullptr;

    // A path that does not fit the buffer makes the dialog fail, and comes back empty too.
    if (m_calls.getOpenFileName(&record) == 0) {
        return {};
    }
    return UsablePath(UpToNul(file)).value_or(std::string());
}

std::optional<std::string> WinDialogs::UsablePath(const std::wstring& path) {
    std::optional<std::string> bytes = host::AnsiFromWide(path);
    if (!bytes) {
        const std::wstring caption = host::WideFromAnsi(host::kAppTitle);
        m_calls.messageBox(m_owner, UnusableNameMessage(path, ::GetACP()).c_str(), caption.c_str(),
                           MB_OK);
    }
    return bytes;
}

std::string WinDialogs::BrowseFolder(const std::string& Prompt) {
    // The picker works through the shell's COM objects.
    const ComApartment apartment;

    BROWSEINFOA record{};
    record.hwndOwner = AsWindow(m_owner);
    record.pidlRoot = nullptr;
    record.pszDisplayName = nullptr;
    record.lpszTitle = Prompt.c_str();
    // Only a folder with a path can be confirmed; anything else would come back empty anyway.
    record.ulFlags = BIF_RETURNONLYFSDIRS;
    record.lpfn = nullptr;
    record.lParam = 0;
    record.iImage = 0;
    void* const itemList = m_calls.browseForFolder(&record);

    // Asked even after a cancel, when there is no list: the conversion then fails.
    std::string path(kFolderPathBufferLength, ' ');
    const bool converted = m_calls.getPathFromIDList(itemList, path.data()) != 0;

    if (itemList != nullptr) {
        m_calls.taskMemFree(itemList);
    }
    return converted ? UpToNul(path) : std::string();
}

}  // namespace ui
