// The peer of the editor's start-up time: a Qt Widgets program that shows an empty window and
// ends as the editor's probe does, as soon as the window's first frame is on the screen, with the
// same watch and the same immediate exit (the editor's own way to end; a teardown is no part of
// coming up on the screen).
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/FirstFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(279, 345);
    new ui::FirstFrameWatch(window, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    window.show();
    return QApplication::exec();
}
