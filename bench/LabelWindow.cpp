// Beside the peer, for reference: the same empty window with one label of text in the toolkit's
// default font. Any first frame with text waits for what this one does, the font configuration
// read and the font database filled before a line can be laid out, so its time is the floor of a
// window that shows text, the editor's included.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/FirstFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(279, 345);
    auto* label = new QLabel(QStringLiteral("01 :"), &window);
    label->move(8, 8);
    new ui::FirstFrameWatch(window, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    window.show();
    return QApplication::exec();
}
