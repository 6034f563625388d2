// The command-line program's runner: each job runs where it is called, and the progress line
// shows only for a job that reports progress, ending however the job ends.
#include "host/InPlaceJobRunner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the indicator was told, in order.
class RecordingBusy : public host::BusyIndicator {
public:
    void Begin() override { calls.push_back("begin"); }
    // The share is cut to a whole percent, so 0.25 is recorded as `25`.
    void Advance(double done) override { calls.push_back(std::to_string(int(done * 100))); }
    void End() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

// Begin comes with the first report, not with the start of Run, so a job without reports leaves
// the list empty. Once begun, End follows whether the job returns or throws.
TEST(InPlaceJobRunnerTest, AJobRunsHereAndShowsProgressOnlyOnceItReportsSome) {
    struct Case {
        const char* name;
        std::vector<double> reports;
        bool answer;
        bool throws;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {.name = "a copy reports nothing and shows nothing",
         .reports = {},
         .answer = true,
         .throws = false,
         .calls = {}},
        {.name = "a conversion shows from its first report to its end",
         .reports = {0.25, 1.0},
         .answer = true,
         .throws = false,
         .calls = {"begin", "25", "100", "end"}},
        {.name = "the job's answer comes back",
         .reports = {0.5},
         .answer = false,
         .throws = false,
         .calls = {"begin", "50", "end"}},
        {.name = "a failing job ends the line and its failure comes back",
         .reports = {0.5},
         .answer = true,
         .throws = true,
         .calls = {"begin", "50", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBusy busy;
        host::InPlaceJobRunner runner(&busy);
        const std::thread::id caller = std::this_thread::get_id();
        bool ranHere = false;
        // Both flags start at the value that fails the checks below, so a job that is never called
        // cannot pass.
        bool cancelled = true;
        const host::Job job = [&](const host::JobControl& control) {
            ranHere = std::this_thread::get_id() == caller;
            cancelled = host::IsCancelled(control.Cancel);
            for (const double done : c.reports) {
                control.Progress(done);
            }
            if (c.throws) {
                throw std::runtime_error("disk full");
            }
            return c.answer;
        };
        // The exception has to pass through Run to the caller, while a `false` answer is an
        // ordinary result and is returned as it is.
        if (c.throws) {
            EXPECT_THROW(runner.Run(job), std::runtime_error);
        } else {
            EXPECT_EQ(runner.Run(job), c.answer);
        }
        EXPECT_TRUE(ranHere);
        EXPECT_FALSE(cancelled);
        // Compared after Run has returned or thrown, so in the throwing case `end` must have been
        // sent while the exception was on its way out.
        EXPECT_EQ(busy.calls, c.calls);
    }
}

}  // namespace
