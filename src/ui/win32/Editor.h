#pragma once

#include "ui/EditorOptions.h"

namespace ui {

// Runs the editor on Windows: start-up with its message boxes, then the window until it is
// closed. Answers the program's exit status. The picture of the options is one of the whole
// window, frame and menu bar included.
int RunEditor(int argc, char** argv, const EditorOptions& options = {});

}  // namespace ui
