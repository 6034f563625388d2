#pragma once

#include <string>

#include "fakes/FakeAudioConverter.h"
#include "fakes/WaitFor.h"

namespace fakes {

// A converter whose chosen call, named in `blockOn` ("Convert", "ShiftGain" or the path Measure
// is given), works as a long one does: it writes part of its output where it writes one, reports
// half its work done and then waits until it is cancelled. Every other call is the fake's. The
// wait is bounded, so a cancel that never comes fails the test instead of hanging it.
class BlockingConverter : public FakeAudioConverter {
public:
    host::AudioResult Convert(const host::ConvertRequest& request) override {
        if (blockOn != "Convert") {
            return FakeAudioConverter::Convert(request);
        }
        Write(request.Target, kConverted.substr(0, kConverted.size() / 2));
        host::AudioResult result;
        result.Reason = Block(request.Progress, request.Cancel);
        return result;
    }

    std::optional<host::LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                                const host::ProgressCallback& progress,
                                                const host::Cancellation* cancel) override {
        if (blockOn != path) {
            return FakeAudioConverter::Measure(path, reason, progress, cancel);
        }
        reason = Block(progress, cancel);
        return std::nullopt;
    }

    host::AudioResult ShiftGain(const std::string& source, const host::LoudnessFigure& sourceFigure,
                                const std::string& target, int steps,
                                const host::ProgressCallback& progress,
                                const host::Cancellation* cancel) override {
        if (blockOn != "ShiftGain") {
            return FakeAudioConverter::ShiftGain(source, sourceFigure, target, steps, progress,
                                                 cancel);
        }
        host::AudioResult result;
        result.Reason = Block(progress, cancel);
        return result;
    }

    std::string blockOn;
    bool cancelled = false;  // the blocking call saw its cancel

private:
    std::string Block(const host::ProgressCallback& progress, const host::Cancellation* cancel) {
        if (progress) {
            progress(0.5);
        }
        cancelled = WaitFor([cancel] { return host::IsCancelled(cancel); });
        return cancelled ? host::kCancelledReason : "the cancel never came";
    }
};

}  // namespace fakes
