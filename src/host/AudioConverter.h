#pragma once

#include <optional>
#include <string>

#include "host/Cancellation.h"
#include "host/LoudnessFigure.h"
#include "host/ProgressCallback.h"
#include "host/StreamFormat.h"

namespace host {

// The reasons Measure gives for audio that decodes but has no loudness to match: no sound at
// all, or less than the 0.4 s that one block of the loudness measure takes. A change goes in
// unmatched for them instead of being refused.
inline constexpr const char* kSilentReason = "it is silent, so it has no loudness to measure";
inline constexpr const char* kTooShortReason = "it is too short to measure: under 0.4 s of sound";
inline constexpr const char* kFreeFormatReason =
    "its frames are free format, which give no bit rate to measure or shift them by";

inline bool NoLoudnessToMatch(const std::string& reason) {
    return reason == kSilentReason || reason == kTooShortReason;
}

// What a conversion writes and how.
struct ConvertRequest {
    std::string Source;  // the chosen file, any audio format the converter decodes
    std::string Target;  // the staged copy beside the music file, written whole by the converter
    StreamFormat
        Format;  // the stock track's: sample rate and channels to resample to, least bitrate
    std::optional<double> TargetLufs;  // the loudness to bring the samples to, or none for as is
    ProgressCallback Progress;
    const Cancellation* Cancel = nullptr;  // asked to stop the conversion; null: never
};

// What a conversion decoded and what it wrote, for the user to be told.
struct ConvertedForm {
    std::string SourceKind;  // the source's audio format in words: "FLAC", "Vorbis", "WAV"
    int SourceRate = 0;      // in Hz
    int SourceChannels = 0;
    StreamFormat Written;  // the MP3 form written
};

// What came of a conversion or a gain change.
struct AudioResult {
    bool Ok = false;
    std::string Reason;  // why it failed, in words for the user; empty when Ok
    std::string Artist;  // the source's own tags, as carried into the result's tag
    std::string Title;
    LoudnessFigure Reached;   // the written file's figure, when a loudness was asked for
    ConvertedForm Converted;  // of a conversion only
    // Of a conversion asked for a loudness: the true-peak ceiling held it under the loudness
    // asked, or the source had none to match (the reason why; it went in as it is loud).
    bool PeakLimited = false;
    std::string Unmatched;
};

// The audio work the tool cannot do with a byte copy: decoding other formats into the game's MP3
// form, measuring loudness and changing an MP3's loudness without re-encoding it. A build whose
// platform has no encoder it may use answers Available() false and refuses every call.
class AudioConverter {
public:
    virtual ~AudioConverter() = default;

    // Whether this build converts and measures at all.
    virtual bool Available() const = 0;

    // The file patterns of the formats Convert takes, for the open dialog's filter
    // ("*.flac *.ogg ..."); empty when none.
    virtual std::string ConvertiblePatterns() const = 0;

    // Decodes `Source`, resamples it to the request's format, applies the gain that brings it to
    // `TargetLufs` (keeping the true peak at or under -1 dBTP) when one is asked for, and writes an
    // MP3 file with an exact-length header and an ID3v2.3 tag of the source's artist and title to
    // `Target`. On failure `Target` may hold a partial file that the caller removes; a conversion
    // cancelled through the request's `Cancel` stops within a block of audio and fails with
    // kCancelledReason.
    virtual AudioResult Convert(const ConvertRequest& request) = 0;

    // The loudness of the audio file at `path`, or none with `reason` set when it cannot be
    // decoded or `cancel` (which may be null) was asked. Several threads may measure separate
    // files at once.
    virtual std::optional<LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                                  const ProgressCallback& progress,
                                                  const Cancellation* cancel) = 0;

    // Copies the MP3 file `source`, whose measured figure is `sourceFigure`, to `target` with every
    // granule's global gain raised by `steps` (negative: lowered) steps of 1.5 dB, its audio data
    // otherwise unchanged; `Reached` holds the written file's figure. A step is a fourth root of
    // two in amplitude, 1.505 dB exactly: steps counted at 1.5 dB miss by another 0.05 dB every
    // ten. The names are not read: the shift leaves the source's tags as they were. A shift
    // cancelled through `cancel` (which may be null) fails with kCancelledReason.
    virtual AudioResult ShiftGain(const std::string& source, const LoudnessFigure& sourceFigure,
                                  const std::string& target, int steps,
                                  const ProgressCallback& progress, const Cancellation* cancel) = 0;
};

}  // namespace host
