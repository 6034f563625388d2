#pragma once

#include <string>

namespace ui {

// What a test or a benchmark asks of a run of the editor beyond the window itself.
struct EditorOptions {
    // Once the window is shown: write a picture of the screen here.
    std::string ScreenshotPath;
    // Once the window is shown: print each row's number, name and colour to standard output.
    bool PrintRows = false;
    // Once the window is shown (and the above is done): end the program.
    bool QuitWhenShown = false;
};

// Runs the editor: start-up with its messages, then the window until it is closed. Answers the
// program's exit status.
int RunEditor(int argc, char** argv, const EditorOptions& options = {});

}  // namespace ui
