#pragma once

#include <functional>

#include "host/Cancellation.h"
#include "host/ProgressCallback.h"

namespace host {

// What a job is given while it runs: where to say how far it has come, and whether the user asked
// it to stop. Both may be used from the job's own thread.
struct JobControl {
    ProgressCallback Progress;
    const Cancellation* Cancel = nullptr;  // never null while a runner runs the job
};

// A long piece of work: a conversion, a measurement, a copy. It shows no dialog and touches
// nothing of the window, so that it may run on a thread of its own. Answers false when it stopped
// because it was cancelled, having undone what it did; true when it ran to its end.
using Job = std::function<bool(const JobControl&)>;

// Runs the long work of an operation whose logic stays on the caller's thread. The window runs
// each job on a worker thread and goes on painting meanwhile, holding the user's input back, with
// the busy cursor and, once the job has taken a moment, a progress window whose Cancel asks the
// job to stop; the command-line program and the tests run it in place.
class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Runs `job` to its end and answers what it answered; what it threw is thrown again here, on
    // the caller's thread.
    virtual bool Run(const Job& job) = 0;
};

}  // namespace host
