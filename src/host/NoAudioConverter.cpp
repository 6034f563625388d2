/*
 * Refuses every request at once with one fixed reason, without looking at the arguments.
 */
#include "host/NoAudioConverter.h"

namespace host {

namespace {

// Sets the reason alone; the other fields keep the values a new AudioResult has.
AudioResult Refused() {
    AudioResult result;
    result.Reason = kNoConverterReason;
    return result;
}

}  // namespace

AudioResult NoAudioConverter::Convert(const ConvertRequest&) {
    return Refused();
}

std::optional<LoudnessFigure> NoAudioConverter::Measure(const std::string&, std::string& reason,
                                                        const ProgressCallback&,
                                                        const Cancellation*) {
    // The answer here has no field for a reason, so it goes out through the parameter.
    reason = kNoConverterReason;
    return std::nullopt;
}

AudioResult NoAudioConverter::ShiftGain(const std::string&, const LoudnessFigure&,
                                        const std::string&, int, const ProgressCallback&,
                                        const Cancellation*) {
    return Refused();
}

}  // namespace host
