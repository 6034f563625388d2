#pragma once

#include "host/AudioConverter.h"

namespace host {

// The reason every call of NoAudioConverter gives.
inline constexpr const char* kNoConverterReason =
    "this build of the tool cannot convert or measure audio";

// The converter of a build without an encoder it may use: it converts nothing, measures nothing
// and says so, so that only MP3 files go in, byte for byte.
class NoAudioConverter : public AudioConverter {
public:
    bool Available() const override { return false; }
    std::string ConvertiblePatterns() const override { return {}; }
    AudioResult Convert(const ConvertRequest& request) override;
    std::optional<LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                          const ProgressCallback& progress,
                                          const Cancellation* cancel) override;
    AudioResult ShiftGain(const std::string& source, const LoudnessFigure& sourceFigure,
                          const std::string& target, int steps, const ProgressCallback& progress,
                          const Cancellation* cancel) override;
};

}  // namespace host
