#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "fakes/FakeAudioConverter.h"

namespace fakes {

// A converter whose chosen call, named in `blockOn` ("Convert", "ShiftGain" or the path Measure
// is given), works as a long one does: it writes part of its output where it writes one, reports
// half its work done and then waits until it is cancelled. Every other call is the fake's. The
// wait is bounded, so a cancel that never comes fails the test instead of hanging it.
class BlockingConverter : public FakeAudioConverter {
public:
    static constexpr std::chrono::seconds kLongestWait{10};

    host::AudioResult Convert(const host::ConvertRequest& request) override {
        if (blockOn != "Convert") {
            return FakeAudioConverter::Convert(request);
        }
        if (kWritesStagedCopy) {
            Write(request.Target, kConverted.substr(0, kConverted.size() / 2));
        }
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
        const auto until = std::chrono::steady_clock::now() + kLongestWait;
        while (!host::IsCancelled(cancel) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        cancelled = host::IsCancelled(cancel);
        return cancelled ? host::kCancelledReason : "the cancel never came";
    }
};

}  // namespace fakes
