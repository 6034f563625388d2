#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/DesktopPlayer.h"
#include "host/PreviewPlayer.h"
#include "host/ProgramStarter.h"
#include "host/StartError.h"
#include "ui/ProgramControl.h"
#include "ui/WindowView.h"
#include "ui/frmMain.h"

namespace fakes {

// A preview device that records what it was asked and answers play requests from a script.
class FakePlayer : public host::PreviewPlayer {
public:
    std::uint32_t PlayPreview(const std::string& FileName) override {
        calls.push_back("play " + FileName);
        std::uint32_t answer = 0;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        open = answer == 0;
        return answer;
    }
    void ClosePreview() override {
        calls.push_back("close");
        open = false;
    }

    std::deque<std::uint32_t> answers;  // play results in order; 0 (playing) once they run out
    std::vector<std::string> calls;
    bool open = false;
};

// Records every command line it is asked to start; fails with `failure` when that is set.
class FakeStarter : public host::ProgramStarter {
public:
    struct Started {
        std::string commandLine;
        int windowStyle;
        std::vector<std::string> toolPaths;
        std::string workingFolder;
    };
    void Start(const std::string& CommandLine, int WindowStyle,
               const std::vector<std::string>& toolPaths,
               const std::string& workingFolder) override {
        if (!failure.empty()) {
            throw host::StartError(failure);
        }
        starts.push_back({CommandLine, WindowStyle, toolPaths, workingFolder});
    }

    std::string failure;
    std::vector<Started> starts;
};

// A desktop whose default player opens a file by `line`, "%1" in it replaced by the file; no
// player at all while `line` is empty. Records each file it was asked about.
class FakeDesktopPlayer : public host::DesktopPlayer {
public:
    std::string CommandLineFor(const std::string& file) override {
        asked.push_back(file);
        std::string result = line;
        if (const std::size_t at = result.find("%1"); at != std::string::npos) {
            result.replace(at, 2, file);
        }
        return result;
    }

    std::string line;
    std::vector<std::string> asked;
};

// Thrown where the real program would end at once, so a test sees that it ended and where.
struct ProgramEnded {};

class FakeProgram : public ui::ProgramControl {
public:
    void EndProgram() override {
        ++ended;
        throw ProgramEnded{};
    }
    std::string ToolFolder() override { return toolFolder; }

    std::string toolFolder = "/nonexistent";
    int ended = 0;
};

// A window that records the context menu each time it pops up and answers a scripted choice.
class FakeView : public ui::WindowView {
public:
    explicit FakeView(ui::frmMain& form) : m_form(form) { form.SetView(this); }

    int PopupContextMenu() override {
        shownMenus.push_back(m_form.ContextMenu());
        if (whileShown) {
            whileShown();
        }
        return choice;
    }
    void Unload() override {
        ++unloads;
        m_form.Form_Unload();
    }

    int choice = -1;                   // the item the user picks from the menu; -1 dismisses it
    std::function<void()> whileShown;  // runs while the menu is open, as other events would
    std::vector<std::array<ui::MenuItem, ui::kContextItemCount>> shownMenus;
    int unloads = 0;

private:
    ui::frmMain& m_form;
};

}  // namespace fakes
