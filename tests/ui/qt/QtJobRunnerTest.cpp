// The window's job runner on the offscreen platform: the job runs on another thread while the
// window goes on with its events, a quick job shows no progress window, a slow one shows it with
// the job's progress, and its Cancel reaches the job.
#include "ui/qt/QtJobRunner.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "fakes/WaitFor.h"

#include "ProgressWindow.h"

namespace {

using namespace std::chrono_literals;

// A window that counts its paints.
class CountingWindow : public QWidget {
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
    }
};

class QtJobRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        window.show();
        runner.SetOwner(&window);
    }

    CountingWindow window;
    ui::QtJobRunner runner;
};

TEST_F(QtJobRunnerTest, TheWindowPaintsAndItsTimersRunWhileAJobRunsOnAnotherThread) {
    std::atomic<int> ticks{0};
    std::atomic<bool> busyCursor{false};
    std::atomic<bool> progressShown{false};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        progressShown = progressShown || testing_qt::ShownProgressWindow() != nullptr;
    });
    timer.start(10);
    const int paintsBefore = window.paints;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;

    // Quicker than the progress window's delay: the job waits for the window, never the reverse.
    const bool answer = runner.Run([&](const host::JobControl&) {
        worker = std::this_thread::get_id();
        return fakes::WaitFor([&] { return ticks >= 5 && window.paints >= paintsBefore + 2; });
    });

    EXPECT_TRUE(answer) << ticks << " ticks, " << window.paints - paintsBefore << " paints";
    EXPECT_NE(worker, caller);
    EXPECT_TRUE(busyCursor);
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtJobRunnerTest, TheWindowDoesNotCloseWhileAJobRuns) {
    bool closed = true;
    QTimer::singleShot(20, [&] { closed = window.close(); });
    std::atomic<bool> tried{false};
    QTimer::singleShot(40, [&] { tried = true; });
    EXPECT_TRUE(runner.Run(
        [&](const host::JobControl&) { return fakes::WaitFor([&] { return tried.load(); }); }));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isVisible());
    // Once the job has ended the window closes as it did.
    EXPECT_TRUE(window.close());
}

TEST_F(QtJobRunnerTest, ASlowJobShowsItsProgressAfterADelayAndItsCancelStopsIt) {
    const testing_qt::CancelWhenShown user;
    bool sawCancel = false;
    const bool answer = runner.Run(fakes::JobUntilCancelled(0.4, sawCancel));

    EXPECT_FALSE(answer);
    EXPECT_TRUE(sawCancel);
    ASSERT_TRUE(user.ShownAfter().has_value());
    EXPECT_GE(*user.ShownAfter(), ui::QtJobRunner::kProgressDelay);
    EXPECT_EQ(user.Value() * 10, user.Maximum() * 4);
    QApplication::processEvents();
    EXPECT_EQ(testing_qt::ShownProgressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtJobRunnerTest, WhatTheJobThrowsIsThrownOnTheCallersThread) {
    EXPECT_THROW(runner.Run([](const host::JobControl&) -> bool {
        std::this_thread::sleep_for(ui::QtJobRunner::kProgressDelay + 50ms);
        throw std::runtime_error("disk full");
    }),
                 std::runtime_error);
    EXPECT_EQ(testing_qt::ShownProgressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
