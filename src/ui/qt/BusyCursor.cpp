#include "ui/qt/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

void BusyCursor::Begin() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// The cursor says only that the window works; how far is the terminal's to show.
void BusyCursor::Advance(double) {}

void BusyCursor::End() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
