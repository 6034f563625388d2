// Shows one real dialog through WinDialogs and prints what it answered, for
// drive-win-dialogs.sh, which plays the user's part on the screen.
//
//   win_dialogs_probe ok|yesno TITLE    a message box titled TITLE: "answer OK|Yes|No"
//   win_dialogs_probe open FOLDER       the open-file dialog in FOLDER: "path [PATH]"
//   win_dialogs_probe folder            the folder picker: "folder [PATH]"
//   win_dialogs_probe desktop           no dialog: the desktop's folder, "desktop [PATH]"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "ui/win32/WinDialogs.h"

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const std::string argument = argc > 2 ? argv[2] : "";
    ui::WinDialogs dialogs;
    if (what == "ok" || what == "yesno") {
        const host::MsgAnswer answer =
            dialogs.MsgBox("File not found.",
                           what == "ok" ? host::MsgButtons::OK : host::MsgButtons::YesNo, argument);
        std::printf("answer %s\n", answer == host::MsgAnswer::OK    ? "OK"
                                   : answer == host::MsgAnswer::Yes ? "Yes"
                                                                    : "No");
    } else if (what == "open") {
        // The filter that Change Track passes on Windows.
        const std::string filter =
            std::string("MP3 Files") + '\0' + "*.mp3" + '\0' + "All files" + '\0' + "*.*" + '\0';
        std::printf(
            "path [%s]\n",
            dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", filter, argument, "*.mp3").c_str());
    } else if (what == "folder") {
        std::printf(
            "folder [%s]\n",
            dialogs.BrowseFolder("Select the path whre your Gravix 3 game resides:").c_str());
    } else if (what == "desktop") {
        char desktop[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
        std::printf("desktop [%s]\n", desktop);
    } else {
        std::fprintf(stderr,
                     "usage: win_dialogs_probe ok|yesno TITLE | open FOLDER | folder | desktop\n");
        return 2;
    }
    return 0;
}
