#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>

#include "host/JobRunner.h"
#include "ui/JobProgress.h"

namespace ui {

// Runs each job on a worker thread while the window's thread waits in a nested event loop: the
// window goes on repainting and its timers run, the user's input is held back, a close of the
// window is refused, and the busy cursor shows. A job still running after kProgressDelay gets a
// modal progress window over `owner`, with the job's progress and a Cancel button that asks the job
// to stop; quicker work, a plain copy of an MP3 file, shows none.
class QtJobRunner : public host::JobRunner {
public:
    static constexpr std::chrono::milliseconds kProgressDelay{kProgressDelayMilliseconds};

    void SetOwner(QWidget* owner) { m_owner = owner; }
    bool Run(const host::Job& job) override;

private:
    QPointer<QWidget> m_owner;
};

}  // namespace ui
