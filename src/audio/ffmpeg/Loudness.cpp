#include "Loudness.h"

#include <cmath>
#include <utility>

#include "host/AudioConverter.h"

#include "DecodedStream.h"
#include "LoudnessThread.h"
#include "TruePeak.h"

namespace audio {
namespace {

// A meter of integrated loudness for `channels` channels at `rate`, each channel given its place
// in `layout` so that surround channels are weighted as EBU R128 weights them. The true peak is
// TruePeakMeter's, which finds libebur128's own figure in a fraction of its time.
Meter MakeMeter(int channels, int rate, const AVChannelLayout& layout) {
    Meter meter(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                             EBUR128_MODE_I));
    if (!meter || channels <= 2) {
        return meter;
    }
    for (int c = 0; c < channels; ++c) {
        int place = EBUR128_UNUSED;
        switch (av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(c))) {
            case AV_CHAN_FRONT_LEFT:
                place = EBUR128_LEFT;
                break;
            case AV_CHAN_FRONT_RIGHT:
                place = EBUR128_RIGHT;
                break;
            case AV_CHAN_FRONT_CENTER:
                place = EBUR128_CENTER;
                break;
            case AV_CHAN_SIDE_LEFT:
            case AV_CHAN_BACK_LEFT:
                place = EBUR128_LEFT_SURROUND;
                break;
            case AV_CHAN_SIDE_RIGHT:
            case AV_CHAN_BACK_RIGHT:
                place = EBUR128_RIGHT_SURROUND;
                break;
            default:
                break;
        }
        ebur128_set_channel(meter.get(), static_cast<unsigned>(c), place);
    }
    return meter;
}

// The meters' figures, or none when the audio was silent throughout.
std::optional<host::LoudnessFigure> Figures(ebur128_state* meter, const TruePeakMeter& peaks) {
    double integrated = 0;
    if (ebur128_loudness_global(meter, &integrated) != EBUR128_SUCCESS ||
        !std::isfinite(integrated)) {
        return std::nullopt;
    }
    return host::LoudnessFigure{.IntegratedLufs = integrated,
                                .TruePeakDbtp = 20 * std::log10(peaks.Peak())};
}

}  // namespace

std::optional<host::LoudnessFigure> MeasureFile(const std::string& path, OutputForm form,
                                                std::string& reason,
                                                const host::ProgressCallback& progress,
                                                const host::Cancellation* cancel) {
    DecodedStream stream;
    if (!stream.Open(path, reason)) {
        return std::nullopt;
    }
    const int rate = form.SampleRate != 0 ? form.SampleRate : stream.SourceRate();
    AVChannelLayout layout = stream.SourceLayout();
    if (form.Channels != 0) {
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, form.Channels);
    }
    // The loudness is filtered on a thread of its own while this one decodes and finds the peak.
    std::optional<LoudnessThread> loudness;
    std::optional<TruePeakMeter> peaks;
    double samples = 0;
    const SampleSink sink = [&](const SampleBlock& block, std::string& why) {
        samples += block.Samples;
        if (!loudness) {
            Meter meter = MakeMeter(block.Channels, rate, layout);
            if (!meter) {
                why = "its loudness could not be measured";
                return false;
            }
            loudness.emplace(std::move(meter));
            peaks.emplace(block.Channels, static_cast<unsigned long>(rate));
        }
        if (!loudness->Add(block)) {
            why = "its loudness could not be measured";
            return false;
        }
        for (int c = 0; c < block.Channels; ++c) {
            peaks->Add(c, block.Planes[static_cast<std::size_t>(c)],
                       static_cast<std::size_t>(block.Samples));
        }
        return true;
    };
    const bool ran = stream.Run(OutputForm{.SampleRate = rate, .Channels = form.Channels}, sink,
                                progress, cancel, reason);
    av_channel_layout_uninit(&layout);
    if (!ran) {
        return std::nullopt;
    }
    ebur128_state* meter = loudness ? loudness->Finish() : nullptr;
    if (loudness && !meter) {
        reason = "its loudness could not be measured";
        return std::nullopt;
    }
    std::optional<host::LoudnessFigure> figure = meter ? Figures(meter, *peaks) : std::nullopt;
    if (!figure) {
        // One block of the measure is 0.4 s; a shorter sound gives it nothing to gate.
        reason = samples < 0.4 * rate ? host::kTooShortReason : host::kSilentReason;
    }
    return figure;
}

}  // namespace audio
