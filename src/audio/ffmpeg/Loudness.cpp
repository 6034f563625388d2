/*
 * Decodes a file once and streams its samples through a libebur128 meter to get one loudness
 * figure. MeasureFile opens the stream, settles the rate and layout, and runs the decoder with a
 * sink that builds the meter on the first block and feeds it each block. The figures are read only
 * after the whole run has succeeded, and every way out without a figure leaves a reason for the
 * caller.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/AudioConverter.h"

#include "DecodedStream.h"

extern "C" {
#include <ebur128.h>
}

namespace audio {
namespace {

struct MeterFreer {
    // ebur128_destroy takes the address of the pointer so as to null it; here that clears only the
    // local copy.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterFreer>;

// A meter of integrated loudness and true peak for `channels` channels at `rate`, each channel
// given its place in `layout` so that surround channels are weighted as EBU R128 weights them.
Meter MakeMeter(int channels, int rate, const AVChannelLayout& layout) {
    Meter meter(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                             EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    // One or two channels keep the places libebur128 gives them itself; a null meter goes back as
    // it is, and the sink turns it into a failure.
    if (!meter || channels <= 2) {
        return meter;
    }
    for (int c = 0; c < channels; ++c) {
        // A channel that matches no case, such as the low-frequency one of 5.1, stays unused and
        // adds nothing to the loudness. Side and back pairs both count as surround, so in 7.1 four
        // channels get the surround places.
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

// Feeds a planar block to the meter, which takes interleaved samples.
bool MeterBlock(ebur128_state* meter, const SampleBlock& block, std::vector<float>& scratch) {
    // A mono plane is already in interleaved order, so it goes to the meter without a copy.
    const float* samples = block.Planes[0];
    if (block.Channels > 1) {
        scratch.resize(static_cast<std::size_t>(block.Samples) *
                       static_cast<std::size_t>(block.Channels));
        for (int i = 0; i < block.Samples; ++i) {
            for (int c = 0; c < block.Channels; ++c) {
                // Frame by frame: in stereo, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
                scratch[static_cast<std::size_t>(i * block.Channels + c)] =
                    block.Planes[static_cast<std::size_t>(c)][i];
            }
        }
        samples = scratch.data();
    }
    return ebur128_add_frames_float(meter, samples, static_cast<std::size_t>(block.Samples)) ==
           EBUR128_SUCCESS;
}

// The meter's figures, or none when the audio was silent throughout.
std::optional<host::LoudnessFigure> Figures(ebur128_state* meter, int channels) {
    double integrated = 0;
    // The call can succeed and still give minus infinity, when no block of the audio passed the
    // gate, so the value is tested as well as the status.
    if (ebur128_loudness_global(meter, &integrated) != EBUR128_SUCCESS ||
        !std::isfinite(integrated)) {
        return std::nullopt;
    }
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        ebur128_true_peak(meter, static_cast<unsigned>(c), &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    // The peak is linear, with 1.0 as full scale: 0.5 becomes about -6.02 dBTP.
    return host::LoudnessFigure{.IntegratedLufs = integrated,
                                .TruePeakDbtp = 20 * std::log10(peak)};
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
    // Settled before the run because the decoder's output and the meter must share one rate; the
    // meter's filters and block lengths depend on it.
    const int rate = form.SampleRate != 0 ? form.SampleRate : stream.SourceRate();
    AVChannelLayout layout = stream.SourceLayout();
    if (form.Channels != 0) {
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, form.Channels);
    }
    Meter meter;
    std::vector<float> scratch;
    double samples = 0;
    const SampleSink sink = [&](const SampleBlock& block, std::string& why) {
        samples += block.Samples;
        // Made on the first block, which tells how many channels really arrive; form.Channels may
        // be zero.
        if (!meter) {
            meter = MakeMeter(block.Channels, rate, layout);
        }
        if (!meter || !MeterBlock(meter.get(), block, scratch)) {
            why = "its loudness could not be measured";
            return false;
        }
        return true;
    };
    const bool ran = stream.Run(OutputForm{.SampleRate = rate, .Channels = form.Channels}, sink,
                                progress, cancel, reason);
    // Released only after the run, since the sink reads the layout when it makes the meter.
    av_channel_layout_uninit(&layout);
    if (!ran) {
        return std::nullopt;
    }
    // Without a single block there is no meter and the sample count is zero, which the test below
    // reports as too short. At 44100 Hz that limit is 17640 samples per channel.
    std::optional<host::LoudnessFigure> figure =
        meter ? Figures(meter.get(), static_cast<int>(meter->channels)) : std::nullopt;
    if (!figure) {
        // One block of the measure is 0.4 s; a shorter sound gives it nothing to gate.
        reason = samples < 0.4 * rate ? host::kTooShortReason : host::kSilentReason;
    }
    return figure;
}

}  // namespace audio
