#pragma once

#include <cstdint>
#include <functional>

// The records of the Windows common dialogs (the wide form, which can name any file) and of the
// shell's folder picker (the ANSI form); only the dialogs' sources and the tests, which include
// <windows.h>, look inside them.
struct tagOFNW;
struct _browseinfoA;

namespace ui {

// The system calls behind WinDialogs, one member per Windows function, each taking what the
// function takes. The item list of the folder picker is passed along untouched, so it is an
// opaque pointer here.
struct WinDialogCalls {
    // MessageBoxW: answers the ID of the button chosen, 0 on failure.
    std::function<int(std::uintptr_t owner, const wchar_t* text, const wchar_t* caption,
                      unsigned type)>
        messageBox;
    // GetOpenFileNameW: non-zero when a file was chosen.
    std::function<int(tagOFNW* record)> getOpenFileName;
    // SHBrowseForFolderA: the chosen item's list, null for a cancel.
    std::function<void*(_browseinfoA* record)> browseForFolder;
    // SHGetPathFromIDListA: non-zero when `itemList` names a file-system folder, whose path it
    // then writes into `path` with its NUL.
    std::function<int(const void* itemList, char* path)> getPathFromIDList;
    // CoTaskMemFree: releases an item list that the picker returned.
    std::function<void(void* itemList)> taskMemFree;
};

// The real functions of user32, comdlg32, shell32 and ole32.
WinDialogCalls SystemDialogCalls();

}  // namespace ui
