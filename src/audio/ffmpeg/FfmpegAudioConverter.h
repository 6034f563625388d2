#pragma once

#include <optional>
#include <string>

#include "host/AudioConverter.h"
#include "host/AudioModuleEntry.h"

namespace audio {

// The audio work: FFmpeg's libraries decode any format they know and resample it,
// libmp3lame encodes the game's MP3 form, libebur128 measures the loudness, and the lossless gain
// change works on the MP3 frames themselves. Every pass streams through the file, so the memory a
// conversion takes does not grow with the file's length.
class FfmpegAudioConverter final : public host::AudioConverter {
public:
    // Every name handed to FFmpeg goes through `mediaName` first; none: as it is.
    explicit FfmpegAudioConverter(host::MediaNameForm mediaName = nullptr);

    bool Available() const override;
    std::string ConvertiblePatterns() const override;
    host::AudioResult Convert(const host::ConvertRequest& request) override;
    std::optional<host::LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                                const host::ProgressCallback& progress,
                                                const host::Cancellation* cancel) override;
    host::AudioResult ShiftGain(const std::string& source, const host::LoudnessFigure& sourceFigure,
                                const std::string& target, int steps,
                                const host::ProgressCallback& progress,
                                const host::Cancellation* cancel) override;

private:
    // One pass of a conversion: decodes the source, brings it by `gainDb` and writes the target
    // whole. Fills in the result's tags and source form; false with its reason set on failure.
    bool Encode(const host::ConvertRequest& request, host::AudioResult& result, double gainDb,
                const host::ProgressCallback& progress) const;

    // The name FFmpeg opens for the program's `name`; the streams of the encoder and of the gain
    // shift open the program's own.
    std::string MediaName(const std::string& name) const;

    host::MediaNameForm m_mediaName;
};

// The highest true peak a converted file's samples are brought to: the ceiling of -1 dBTP, less
// the half decibel by which the encoder's rounding can raise the written file's peak above the
// samples it was given.
inline constexpr double kConvertedPeakCeilingDbtp = -1.5;

// How far from the loudness asked a matched conversion's written file may land before the
// conversion runs once more with its gain corrected.
inline constexpr double kLoudnessTolerance = 0.2;

// The constant bit rate a conversion writes for the stock track's form: the stock track's bit
// rate, but no less than 128 kbit/s, rounded up to one that MPEG allows at that sample rate and
// held at the highest it allows. Zero for a sample rate MPEG audio does not have.
int ConvertedBitrateKbps(const host::StreamFormat& stock);

}  // namespace audio
