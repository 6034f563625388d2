/*
 * Fills the table of dialog functions with thin lambdas that forward to Windows, turning opaque
 * handles and pointers back into the system's types.
 */
#include "ui/win32/WinDialogCalls.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

namespace ui {

WinDialogCalls SystemDialogCalls() {
    WinDialogCalls calls;
    calls.messageBox = [](std::uintptr_t owner, const wchar_t* text, const wchar_t* caption,
                          unsigned type) {
        // An owner of 0 becomes a null HWND, so the box has no owner.
        return MessageBoxW(reinterpret_cast<HWND>(owner), text, caption, type);
    };
    calls.getOpenFileName = [](tagOFNW* record) { return int{GetOpenFileNameW(record)}; };
    calls.browseForFolder = [](_browseinfoA* record) -> void* {
        return SHBrowseForFolderA(record);
    };
    calls.getPathFromIDList = [](const void* itemList, char* path) {
        return int{SHGetPathFromIDListA(static_cast<PCIDLIST_ABSOLUTE>(itemList), path)};
    };
    // The shell allocates the item list with COM's task allocator, which must also free it.
    calls.taskMemFree = [](void* itemList) { CoTaskMemFree(itemList); };
    return calls;
}

}  // namespace ui
