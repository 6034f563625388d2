#pragma once

#include "ui/EditorOptions.h"

namespace ui {

// Runs the editor: start-up with its messages, then the window until it is closed. Answers the
// program's exit status. Each view implements it: the Qt view on Linux, the Win32 view on
// Windows, where the picture of the options is one of the whole window, frame and menu bar
// included.
int RunEditor(int argc, char** argv, const EditorOptions& options = {});

}  // namespace ui
