#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <optional>

namespace testing_qt {

// The job runner's progress window while it is shown; null otherwise.
inline QProgressDialog* ShownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(widget);
            progress != nullptr && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

// Presses the progress window's Cancel button once the window has shown and drawn the job's
// progress, as a user would, looking from the event loop that the runner keeps running.
class CancelWhenShown {
public:
    CancelWhenShown() : m_start(std::chrono::steady_clock::now()) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(10);
    }

    // How long after this object was made the window showed; none while it has not.
    std::optional<std::chrono::milliseconds> ShownAfter() const { return m_shownAfter; }
    // The bar's value and maximum when Cancel was pressed.
    int Value() const { return m_value; }
    int Maximum() const { return m_maximum; }

private:
    void Look() {
        QProgressDialog* progress = ShownProgressWindow();
        if (progress == nullptr) {
            return;
        }
        if (!m_shownAfter) {
            m_shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - m_start);
        }
        // The bar shows the job's figure at its next redraw.
        if (progress->maximum() == 0) {
            return;
        }
        m_value = progress->value();
        m_maximum = progress->maximum();
        m_timer.stop();
        progress->findChild<QPushButton*>()->click();
    }

    QTimer m_timer;
    std::chrono::steady_clock::time_point m_start;
    std::optional<std::chrono::milliseconds> m_shownAfter;
    int m_value = -1;
    int m_maximum = -1;
};

}  // namespace testing_qt
