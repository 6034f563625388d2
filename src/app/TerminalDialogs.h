#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "app/CommandLine.h"
#include "host/Dialogs.h"

namespace app {

// Message boxes become lines on standard error; the open-file dialog answers the file named on
// the command line.
class TerminalDialogs : public host::Dialogs {
public:
    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string&) override {
        Err(text + "\n");
        ++m_shown;
        return buttons == host::MsgButtons::YesNo ? host::MsgAnswer::No : host::MsgAnswer::OK;
    }

    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string&, const std::string&,
                               const std::string&, const std::string&,
                               const std::string&) override {
        return DialogMode == 1 ? m_chosenFile : std::string();
    }

    // The command-line program asks for no folder: a command names it.
    std::string BrowseFolder(const std::string&) override { return {}; }

    void SetChosenFile(std::string file) { m_chosenFile = std::move(file); }
    int Shown() const { return m_shown; }

private:
    std::string m_chosenFile;
    int m_shown = 0;
};

}  // namespace app
