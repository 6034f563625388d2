#include "audio/ffmpeg/FfmpegAudioConverter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <span>

#include "DecodedStream.h"
#include "Loudness.h"
#include "Mp3Writer.h"
#include "audio/GainShift.h"
#include "audio/MpegFrame.h"
#include "audio/SongTag.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace audio {
namespace {

// A progress callback for one stretch [from, to] of the whole work, so that each pass of a
// two-pass conversion moves the figure on from where the last one stopped.
host::ProgressCallback Stretch(const host::ProgressCallback& whole, double from, double to) {
    if (!whole) {
        return {};
    }
    return [whole, from, to](double done) { whole(from + (to - from) * done); };
}

// The figure of a file whose every gain was moved by `steps`, from its figure before: each step
// scales every decoded sample by the fourth root of two, and loudness and true peak with them (a
// gain held at its limit would keep its granule from following). The one thing that stays put is
// the meter's absolute gate at -70 LUFS: the blocks the shift carries across it fall under the
// relative gate, 10 LU under the level of the track's blocks, only while the track is far louder
// than the gate, so none is worked out for a track under -60 LUFS before or after.
std::optional<host::LoudnessFigure> ShiftedFigure(const host::LoudnessFigure& before, int steps) {
    const double moved = kGainStepDb * steps;
    constexpr double kGateReach = -60;
    if (std::min(before.IntegratedLufs, before.IntegratedLufs + moved) < kGateReach) {
        return std::nullopt;
    }
    return host::LoudnessFigure{.IntegratedLufs = before.IntegratedLufs + moved,
                                .TruePeakDbtp = before.TruePeakDbtp + moved};
}

// A first frame is a poor witness of a variable-rate stock track, which often opens at a low rate
// over its silent start; 128 kbit/s keeps a replacement from being starved by that.
constexpr int kLeastBitrateKbps = 128;

}  // namespace

int ConvertedBitrateKbps(const host::StreamFormat& stock) {
    const std::span<const int> allowed = Layer3Bitrates(stock.SampleRate);
    if (allowed.empty()) {
        return 0;
    }
    const int wanted = std::max(stock.BitrateKbps, kLeastBitrateKbps);
    const auto at = std::lower_bound(allowed.begin(), allowed.end(), wanted);
    return at == allowed.end() ? allowed.back() : *at;
}

FfmpegAudioConverter::FfmpegAudioConverter(host::MediaNameForm mediaName) : m_mediaName(mediaName) {
    // The libraries' own messages would reach the terminal or nowhere; what went wrong reaches
    // the user as the result's reason instead.
    av_log_set_level(AV_LOG_QUIET);
}

std::string FfmpegAudioConverter::MediaName(const std::string& name) const {
    return m_mediaName != nullptr ? m_mediaName(name) : name;
}

bool FfmpegAudioConverter::Available() const {
    return true;
}

std::string FfmpegAudioConverter::ConvertiblePatterns() const {
    struct Kind {
        const char* patterns;
        AVCodecID codec;
    };
    constexpr std::array<Kind, 9> kKinds = {{
        {"*.flac", AV_CODEC_ID_FLAC},
        {"*.ogg *.oga", AV_CODEC_ID_VORBIS},
        {"*.opus", AV_CODEC_ID_OPUS},
        {"*.m4a *.aac", AV_CODEC_ID_AAC},
        {"*.wav", AV_CODEC_ID_PCM_S16LE},
        {"*.aif *.aiff", AV_CODEC_ID_PCM_S16BE},
        {"*.wma", AV_CODEC_ID_WMAV2},
        {"*.wv", AV_CODEC_ID_WAVPACK},
        {"*.ape", AV_CODEC_ID_APE},
    }};
    std::string patterns;
    for (const Kind& kind : kKinds) {
        if (avcodec_find_decoder(kind.codec) != nullptr) {
            patterns += (patterns.empty() ? "" : " ") + std::string(kind.patterns);
        }
    }
    return patterns;
}

host::AudioResult FfmpegAudioConverter::Convert(const host::ConvertRequest& request) {
    host::AudioResult result;
    const host::StreamFormat& form = request.Format;
    const int bitrate = ConvertedBitrateKbps(form);
    if (bitrate == 0 || form.Channels < 1 || form.Channels > 2) {
        result.Reason = "the stock track's form (" + std::to_string(form.SampleRate) + " Hz, " +
                        std::to_string(form.Channels) + " channels) is not one MP3 can take";
        return result;
    }
    const OutputForm output{.SampleRate = form.SampleRate, .Channels = form.Channels};
    const bool matching = request.TargetLufs.has_value();

    // The first pass measures the samples as the encoder will get them, so the gain is worked out
    // on what is written.
    double gainDb = 0;
    std::optional<host::LoudnessFigure> source;
    if (matching) {
        source = MeasureFile(MediaName(request.Source), output, result.Reason,
                             Stretch(request.Progress, 0, 0.4), request.Cancel);
        if (!source && !host::NoLoudnessToMatch(result.Reason)) {
            return result;
        }
        // Silence, or a sound too short to measure, has no loudness to bring anywhere: it goes
        // in as loud as it is.
        if (!source) {
            result.Unmatched = result.Reason;
            result.Reason.clear();
        } else {
            const double wanted = *request.TargetLufs - source->IntegratedLufs;
            const double allowed = kConvertedPeakCeilingDbtp - source->TruePeakDbtp;
            result.PeakLimited = allowed < wanted;
            gainDb = std::min(wanted, allowed);
        }
    }
    const bool measuring = matching && source.has_value();

    result.Converted.Written = {
        .SampleRate = form.SampleRate, .Channels = form.Channels, .BitrateKbps = bitrate};
    const host::ProgressCallback firstPass =
        Stretch(request.Progress, measuring ? 0.4 : 0, measuring ? 0.8 : 1);
    if (!Encode(request, result, gainDb, firstPass)) {
        return result;
    }

    if (measuring) {
        // The figure reported is the written file's, decoded as the game will decode it. The
        // encoder moves it a little from that of the samples it was given; one more pass with the
        // gain corrected by the difference lands it, as far as the ceiling allows.
        std::optional<host::LoudnessFigure> reached =
            MeasureFile(MediaName(request.Target), {}, result.Reason,
                        Stretch(request.Progress, 0.8, 0.85), request.Cancel);
        if (!reached) {
            return result;
        }
        const double miss = *request.TargetLufs - reached->IntegratedLufs;
        const double headroom = kConvertedPeakCeilingDbtp - reached->TruePeakDbtp;
        // Too loud is always corrected; too quiet only as far as the ceiling leaves room.
        const double correction = miss < 0 ? miss : std::max(0.0, std::min(miss, headroom));
        if (miss > kLoudnessTolerance && headroom < miss) {
            result.PeakLimited = true;
        }
        if (std::abs(miss) > kLoudnessTolerance && std::abs(correction) > 0.01) {
            if (!Encode(request, result, gainDb + correction,
                        Stretch(request.Progress, 0.85, 0.95))) {
                return result;
            }
            reached = MeasureFile(MediaName(request.Target), {}, result.Reason,
                                  Stretch(request.Progress, 0.95, 1), request.Cancel);
            if (!reached) {
                return result;
            }
        }
        result.Reached = *reached;
        // A ceiling that held the gain back by less than the tolerance left the match as good.
        result.PeakLimited = result.PeakLimited &&
                             *request.TargetLufs - reached->IntegratedLufs > kLoudnessTolerance;
    }
    if (request.Progress) {
        request.Progress(1);
    }
    result.Ok = true;
    return result;
}

bool FfmpegAudioConverter::Encode(const host::ConvertRequest& request, host::AudioResult& result,
                                  double gainDb, const host::ProgressCallback& progress) const {
    DecodedStream stream;
    if (!stream.Open(MediaName(request.Source), result.Reason)) {
        return false;
    }
    result.Artist = Latin1Text(stream.Artist());
    result.Title = Latin1Text(stream.Title());
    result.Converted.SourceKind = stream.SourceKind();
    result.Converted.SourceRate = stream.SourceRate();
    result.Converted.SourceChannels = stream.SourceChannels();
    Mp3Writer writer;
    if (!writer.Start(result.Converted.Written, BuildSongTag(result.Artist, result.Title),
                      request.Target, result.Reason)) {
        return false;
    }
    const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20));
    const SampleSink sink = [&](const SampleBlock& block, std::string& reason) {
        return writer.Write(block, gain, reason);
    };
    const OutputForm output{.SampleRate = request.Format.SampleRate,
                            .Channels = request.Format.Channels};
    return stream.Run(output, sink, progress, request.Cancel, result.Reason) &&
           writer.Finish(result.Reason);
}

std::optional<host::LoudnessFigure> FfmpegAudioConverter::Measure(
    const std::string& path, std::string& reason, const host::ProgressCallback& progress,
    const host::Cancellation* cancel) {
    std::optional<host::LoudnessFigure> figure =
        MeasureFile(MediaName(path), {}, reason, progress, cancel);
    if (figure && progress) {
        progress(1);
    }
    return figure;
}

host::AudioResult FfmpegAudioConverter::ShiftGain(const std::string& source,
                                                  const host::LoudnessFigure& sourceFigure,
                                                  const std::string& target, int steps,
                                                  const host::ProgressCallback& progress,
                                                  const host::Cancellation* cancel) {
    host::AudioResult result;
    std::ifstream in(source, std::ios::binary | std::ios::ate);
    if (!in) {
        result.Reason = "it could not be opened";
        return result;
    }
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    in.seekg(0);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        result.Reason = "the new file could not be written";
        return result;
    }
    const std::optional<ShiftOutcome> shifted =
        ShiftStreamGains(in, out, steps, size, progress, cancel, result.Reason);
    if (!shifted) {
        return result;
    }
    out.close();
    if (!out) {
        result.Reason = "the new file could not be written";
        return result;
    }
    // Worked out, the figure costs nothing; measured, it costs another decoding of the whole file,
    // which only a gain held at its limit or a track near the meter's gate still needs.
    std::optional<host::LoudnessFigure> reached;
    if (shifted->ClampedGains == 0) {
        reached = ShiftedFigure(sourceFigure, steps);
    }
    if (!reached) {
        reached = MeasureFile(MediaName(target), {}, result.Reason, {}, cancel);
    }
    if (!reached) {
        return result;
    }
    result.Reached = *reached;
    if (progress) {
        progress(1);
    }
    result.Ok = true;
    return result;
}

}  // namespace audio
