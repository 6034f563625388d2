#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/Dialogs.h"

namespace fakes {

// Dialogs that record every message box and open-file request and answer from a script.
class RecordingDialogs : public host::Dialogs {
public:
    struct Message {
        std::string text;
        host::MsgButtons buttons;
        std::string title;
    };
    // Filled by position in ShowOpenDialog, so the five strings must keep the order of its
    // parameters; a swap would still compile.
    struct OpenRequest {
        std::int16_t mode;
        std::string title, initialName, filter, initialDir, defaultExt;
    };

    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string& title) override {
        messages.push_back({text, buttons, title});
        WhileShown();
        if (buttons == host::MsgButtons::OK) {
            return host::MsgAnswer::OK;
        }
        if (answers.empty()) {
            return host::MsgAnswer::No;
        }
        const host::MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                               const std::string& InitialName, const std::string& Filter,
                               const std::string& InitialDir,
                               const std::string& DefaultExt) override {
        openRequests.push_back(
            {DialogMode, DialogTitle, InitialName, Filter, InitialDir, DefaultExt});
        WhileShown();
        return DialogMode == 1 ? chosenFile : std::string();
    }

    std::string BrowseFolder(const std::string& Prompt) override {
        folderPrompts.push_back(Prompt);
        // With one folder queued, the first call returns it and the second returns an empty
        // string, while `folderPrompts` holds both prompts.
        if (chosenFolders.empty()) {
            return {};
        }
        std::string folder = chosenFolders.front();
        chosenFolders.pop_front();
        return folder;
    }

    // Runs while a box or the open-file dialog is shown, as the events that its loop handles
    // would.
    std::function<void()> whileShown;
    std::string chosenFile;                 // what the open-file dialog answers
    std::deque<host::MsgAnswer> answers;    // answers to Yes/No boxes, in order
    std::deque<std::string> chosenFolders;  // what the folder picker answers, in order; then cancel
    std::vector<std::string> folderPrompts;
    std::vector<Message> messages;
    std::vector<OpenRequest> openRequests;

private:
    void WhileShown() {
        if (whileShown) {
            whileShown();
        }
    }
};

}  // namespace fakes
