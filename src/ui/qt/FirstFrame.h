#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

namespace ui {

// Calls `then` once, as soon as the first frame of a top-level window is on the screen: the
// window has been painted, the picture handed to the window system, and the window system has
// taken it in. A screenshot taken then shows the frame, and a start-up benchmark that ends the
// program then has timed the window coming up, not the program's teardown.
//
// The top-level widget's paint event opens a frame: its children are painted after it and the
// whole picture is flushed to the window system in the same pass, before the event loop runs a
// queued call. That call then makes a round trip to the window system (on X11, a request whose
// reply comes only after every request before it has been carried out, the picture's among them).
//
// Header-only so that the benchmark's empty Qt window waits in exactly the same way without
// linking any of the editor.
class FirstFrameWatch : public QObject {
public:
    // Watches `window`, which owns the watch; show the window after this.
    FirstFrameWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), m_then(std::move(then)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QGuiApplication::sync();
                    m_then();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

}  // namespace ui
