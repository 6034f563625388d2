// The editor's window program. It takes no arguments of its own.
#include "host/StopCleanup.h"
#include "ui/Editor.h"

int main(int argc, char** argv) {
    // A stop sent to the window while it changes or restores a slot leaves no copy behind.
    host::RemoveStagedCopiesOnStop();
    return ui::RunEditor(argc, argv);
}
