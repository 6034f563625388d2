// The editor's window program. Its one argument of its own asks for its usage or version, which
// it prints without opening the window; any other is the toolkit's.
#include <cstdio>
#include <cstring>

#include "host/StopCleanup.h"
#include "ui/Editor.h"

namespace {

constexpr const char* kEditor = "grvx3-soundtrack-editor";

bool Is(const char* argument, const char* longName, const char* shortName) {
    return std::strcmp(argument, longName) == 0 || std::strcmp(argument, shortName) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && Is(argv[1], "--help", "-h")) {
        std::printf(
            "Usage: %s\n       %s --version\n\n"
            "Opens the window that lists the game's 20 music tracks; right click a track to\n"
            "change it for an audio file, restore it or preview it. The command-line program\n"
            "grvx3-soundtrack does the same from a terminal.\n",
            kEditor, kEditor);
        return 0;
    }
    if (argc == 2 && Is(argv[1], "--version", "-V")) {
        std::printf("%s %s\n", kEditor, GRVX3_VERSION);
        return 0;
    }
    // A stop sent to the window while it changes or restores a slot leaves no copy behind.
    host::RemoveStagedCopiesOnStop();
    return ui::RunEditor(argc, argv);
}
