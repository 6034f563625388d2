#pragma once

#include <cstdint>
#include <string>

namespace host {

// The title of every message box that names none of its own.
inline constexpr const char* kAppTitle = "Gravix 3 Soundtrack Editor";

enum class MsgButtons { OK, YesNo };
enum class MsgAnswer { OK, Yes, No };

// Modal message boxes, the open-file dialog and the folder picker, supplied by the window, the
// command-line program and the tests alike.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows `text` modally and answers the button the user chose.
    virtual MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                             const std::string& title = kAppTitle) = 0;

    // Shows the open-file dialog when `DialogMode` is 1 and answers the chosen file's full path;
    // empty text for a cancel and for any other mode.
    virtual std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                                       const std::string& InitialName, const std::string& Filter,
                                       const std::string& InitialDir,
                                       const std::string& DefaultExt) = 0;

    // Shows the folder picker with `Prompt` above the folders and answers the chosen folder's full
    // path; empty text for a cancel and for a choice that is no real folder.
    virtual std::string BrowseFolder(const std::string& Prompt) = 0;
};

}  // namespace host
