// The editor's window program. It takes no arguments of its own.
#include "ui/Editor.h"

int main(int argc, char** argv) {
    return ui::RunEditor(argc, argv);
}
