// The peer of the editor's start-up time: a Qt Widgets program that shows an empty window and
// ends as soon as the events of the show have been handled, as the editor's probe does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(279, 345);
    window.show();
    QTimer::singleShot(0, &window, [] { QApplication::exit(0); });
    return QApplication::exec();
}
