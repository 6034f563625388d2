#pragma once

#include "ui/EditorOptions.h"

namespace ui {

// Runs the editor: start-up with its messages, then the window until it is closed. Answers the
// program's exit status.
int RunEditor(int argc, char** argv, const EditorOptions& options = {});

}  // namespace ui
