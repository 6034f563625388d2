#include "ui/qt/QtJobRunner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {

namespace {

// The progress window's scale: the job's fraction in thousandths.
constexpr std::chrono::milliseconds kRedrawEvery{kProgressRedrawMilliseconds};

// The busy cursor over the whole application for as long as it lives.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Refuses the closing of the application's windows while it lives, as the Win32 window refuses
// its own: a close now would end the program with a copy half made. The progress window's own
// close is its Cancel, and goes through.
class HoldCloses : public QObject {
public:
    HoldCloses() { QCoreApplication::instance()->installEventFilter(this); }
    ~HoldCloses() override { QCoreApplication::instance()->removeEventFilter(this); }
    HoldCloses(const HoldCloses&) = delete;
    HoldCloses& operator=(const HoldCloses&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType() &&
            qobject_cast<QProgressDialog*>(watched) == nullptr) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool QtJobRunner::Run(const host::Job& job) {
    host::Cancellation cancel;
    std::atomic<double> done{-1};  // below 0 until the job reports
    std::atomic<bool> finished{false};
    bool answer = false;
    std::exception_ptr failure;
    const BusyCursor busy;
    const HoldCloses holdCloses;
    QEventLoop loop;
    {
        // Joined before the loop goes, so the loop outlives the quit the worker posts to it.
        const std::jthread worker([&] {
            try {
                answer = job(host::JobControl{
                    .Progress = [&done](double part) { done.store(part); }, .Cancel = &cancel});
            } catch (...) {
                failure = std::current_exception();
            }
            finished.store(true);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });

        // At first only the window's own events are handled: it repaints, and a click waits for
        // the job to end, as it would have without the thread.
        QTimer delay;
        delay.setSingleShot(true);
        delay.setTimerType(Qt::PreciseTimer);
        QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
        delay.start(kProgressDelay);
        while (!finished.load() && delay.isActive()) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!finished.load()) {
            // The progress window is modal, so the window behind it takes no input until the job
            // ends, while its Cancel button and the window's painting go on.
            QProgressDialog progress(QString::fromLatin1(kProgressText), QStringLiteral("Cancel"),
                                     0, 0, m_owner);
            progress.setWindowModality(Qt::ApplicationModal);
            progress.setAutoClose(false);
            progress.setAutoReset(false);
            progress.setMinimumDuration(0);
            if (m_owner) {
                progress.setWindowTitle(m_owner->windowTitle());
            }
            QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel.Cancel(); });
            QTimer redraw;
            QObject::connect(&redraw, &QTimer::timeout, [&progress, &done] {
                const double part = done.load();
                if (part < 0) {
                    return;  // A copy reports nothing: the bar keeps moving on its own.
                }
                progress.setMaximum(kProgressSteps);
                progress.setValue(static_cast<int>(part * kProgressSteps));
            });
            redraw.start(kRedrawEvery);
            // The pointer over the window says it is busy; over the progress window, that the
            // Cancel button still takes a click.
            QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
            progress.show();
            while (!finished.load()) {
                loop.exec();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return answer;
}

}  // namespace ui
