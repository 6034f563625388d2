#pragma once

#include "host/BusyIndicator.h"
#include "host/JobRunner.h"

namespace host {

// Runs each job on the calling thread, as the command-line program and the tests do, and shows
// its progress on `busy` (which may be null) from its first report on, so that a job that reports
// none, such as a plain copy, shows nothing. Nothing here cancels a job.
class InPlaceJobRunner : public JobRunner {
public:
    explicit InPlaceJobRunner(BusyIndicator* busy = nullptr) : m_busy(busy) {}
    bool Run(const Job& job) override;

private:
    BusyIndicator* m_busy;
};

}  // namespace host
