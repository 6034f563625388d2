#pragma once

#include <windows.h>

#include "host/JobRunner.h"
#include "ui/JobProgress.h"

namespace ui {

// The class name of the progress window, by which the window's tests find it.
inline constexpr const char* kProgressClassName = "GRVX3SoundtrackEditorProgress";

// Runs each job on a worker thread while the window's thread goes on taking its messages, so the
// window repaints and the system never takes it for one that hangs. At first only the messages
// that keep the window alive are handled (paints, timers, posted and sent messages), the user's
// input held back until the job ends, with the busy cursor over `owner`. A job still running after
// kProgressDelayMs gets a small progress window over the owner, with the job's progress and a
// Cancel button that asks it to stop; the owner takes no input until the job ends.
class WinJobRunner : public host::JobRunner {
public:
    static constexpr DWORD kProgressDelayMs = kProgressDelayMilliseconds;

    explicit WinJobRunner(HINSTANCE instance) : m_instance(instance) {}
    void SetOwner(HWND owner) { m_owner = owner; }
    bool Run(const host::Job& job) override;

private:
    HINSTANCE m_instance;
    HWND m_owner = nullptr;
};

}  // namespace ui
