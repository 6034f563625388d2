#pragma once

#include <string>

namespace ui {

// What a test or a benchmark asks of a run of the editor beyond the window itself.
struct EditorOptions {
    // Once the window is shown: write a PNG picture of it here (on Linux, of the whole screen).
    std::string ScreenshotPath;
    // Once the window is shown: print each row's number, name and colour to standard output.
    bool PrintRows = false;
    // Once the window is shown (and the above is done): end the program.
    bool QuitWhenShown = false;
};

}  // namespace ui
