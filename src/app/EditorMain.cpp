// The editor's window program. It takes no arguments of its own.
#ifdef _WIN32
#include "ui/win32/Editor.h"
#else
#include "ui/qt/Editor.h"
#endif

int main(int argc, char** argv) {
    return ui::RunEditor(argc, argv);
}
