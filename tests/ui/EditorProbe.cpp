// The editor as a player starts it, with what an end-to-end test or a benchmark needs once the
// window is shown: a screenshot, the rows as drawn, and an end.
//   editor_probe [--screenshot PNG] [--rows] [--quit]
#include <cstdio>
#include <cstring>

#include "ui/Editor.h"

int main(int argc, char** argv) {
    ui::EditorOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            options.ScreenshotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            options.PrintRows = true;
        } else if (std::strcmp(argv[i], "--quit") == 0) {
            options.QuitWhenShown = true;
        } else {
            std::fprintf(stderr, "usage: %s [--screenshot PNG] [--rows] [--quit]\n", argv[0]);
            return 2;
        }
    }
    // The toolkit sees none of the probe's own arguments.
    int editorArgc = 1;
    return ui::RunEditor(editorArgc, argv, options);
}
