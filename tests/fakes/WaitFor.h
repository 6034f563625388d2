#pragma once

#include <chrono>
#include <thread>

#include "host/JobRunner.h"

namespace fakes {

// How long a test waits on another thread for what it expects before it fails instead of hanging.
inline constexpr std::chrono::seconds kLongestWait{10};

// Waits on the calling thread until `done` answers true, for at most kLongestWait; answers what
// `done` answers last.
template <class Done>
bool WaitFor(Done done) {
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    while (!done() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A slow job as a view's runner gets one: it reports `done` and then runs until it is cancelled,
// answering false, as a job that stopped, once `sawCancel` is set.
inline host::Job JobUntilCancelled(double done, bool& sawCancel) {
    return [done, &sawCancel](const host::JobControl& job) {
        job.Progress(done);
        sawCancel = WaitFor([&job] { return job.Cancel->Cancelled(); });
        return !sawCancel;
    };
}

}  // namespace fakes
