#include "audio/ffmpeg/FfmpegAudioConverter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "audio/GainShift.h"
#include "audio/MpegFrame.h"
#include "audio/SongTag.h"

extern "C" {
#include <ebur128.h>
#include <lame/lame.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace audio {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct MeterFreer {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterFreer>;

// A progress callback for one stretch [from, to] of the whole work, so that each pass of a
// two-pass conversion moves the figure on from where the last one stopped.
host::ProgressCallback Stretch(const host::ProgressCallback& whole, double from, double to) {
    if (!whole) {
        return {};
    }
    return [whole, from, to](double done) { whole(from + (to - from) * done); };
}

// The sample rate and channels that decoded audio is resampled to; a zero keeps the source's.
struct OutputForm {
    int SampleRate = 0;
    int Channels = 0;
};

// Planar float samples, one pointer a channel, as the encoder and the meter take them.
struct SampleBlock {
    std::array<const float*, AV_NUM_DATA_POINTERS> Planes{};
    int Channels = 0;
    int Samples = 0;
};
// Takes one block; answers false with `reason` set to stop the work.
using SampleSink = std::function<bool(const SampleBlock&, std::string& reason)>;

// One audio file opened for decoding, its best audio stream decoded and resampled block by block.
// Nothing of the file is held beyond the packet and the frame at hand.
class DecodedStream {
public:
    DecodedStream() = default;
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;
    ~DecodedStream() {
        av_channel_layout_uninit(&m_inputLayout);
        av_channel_layout_uninit(&m_outputLayout);
    }

    // Opens `path`; answers false with `reason` set when it holds no audio that can be decoded.
    bool Open(const std::string& path, std::string& reason) {
        // The name is always a file's: without "file:" a name such as "pipe:0" or "concat:a|b"
        // would be taken for another of FFmpeg's protocols. Playlists that name further files
        // or addresses are held to local files too.
        const std::string url = "file:" + path;
        const AVInputFormat* kind = nullptr;
        if (!ProbeKind(url, kind)) {
            reason = "it is not an audio file that can be read";
            return false;
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* format = nullptr;
        const int opened = avformat_open_input(&format, url.c_str(), kind, &options);
        av_dict_free(&options);
        if (opened < 0) {
            reason = "it is not an audio file that can be read";
            return false;
        }
        m_format.reset(format);
        if (avformat_find_stream_info(format, nullptr) < 0) {
            reason = "it is not an audio file that can be read";
            return false;
        }
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0) {
            // A file of another kind that a demuxer takes (text, pictures) has no audio stream.
            reason = m_stream == AVERROR_DECODER_NOT_FOUND
                         ? "its audio is in a form that cannot be decoded"
                         : "it is not an audio file that can be read";
            return false;
        }
        m_codec.reset(avcodec_alloc_context3(codec));
        const AVStream* stream = format->streams[m_stream];
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0 ||
            avcodec_open2(m_codec.get(), codec, nullptr) < 0) {
            reason = "its audio decoder could not be started";
            return false;
        }
        return true;
    }

    // Finds the demuxer of the file at `url` from its first bytes, as avformat_open_input would,
    // but takes it only when the bytes name it surely: for a guess at or under FFmpeg's own
    // "misdetection possible" score a few hundred bytes of anything pass as raw ADPCM or the
    // like, and would be "converted" into a blip of noise.
    static bool ProbeKind(const std::string& url, const AVInputFormat*& kind) {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVIOContext* io = nullptr;
        const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            return false;
        }
        const int score = av_probe_input_buffer2(io, &kind, url.c_str(), nullptr, 0, 0);
        avio_closep(&io);
        return score > AVPROBE_SCORE_RETRY && kind != nullptr;
    }

    // The text of the first of the source's own tags `keys` that it has, from the file's tags or
    // else from the audio stream's, where Ogg and some others keep them.
    std::string Tag(std::initializer_list<const char*> keys) const {
        for (const char* key : keys) {
            for (const AVDictionary* tags :
                 {m_format->metadata, m_format->streams[m_stream]->metadata}) {
                if (const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0)) {
                    return entry->value;
                }
            }
        }
        return {};
    }

    // The song's artist and title; AIFF files name the artist their author.
    std::string Artist() const { return Tag({"artist", "album_artist", "author"}); }
    std::string Title() const { return Tag({"title"}); }

    int SourceRate() const { return m_codec->sample_rate; }

    // The channel layout the source's samples come in, as far as the decoder tells it.
    AVChannelLayout SourceLayout() const { return LayoutOf(m_codec->ch_layout); }

    // Decodes the whole stream, handing `sink` each block resampled to `form`; `sink` answering
    // false stops the work. Answers false with `reason` set when no audio, or less than the file
    // declares, could be decoded.
    bool Run(OutputForm form, const SampleSink& sink, const host::ProgressCallback& progress,
             std::string& reason) {
        m_sink = &sink;
        m_outputRate = form.SampleRate != 0 ? form.SampleRate : m_codec->sample_rate;
        if (form.Channels != 0) {
            av_channel_layout_default(&m_outputLayout, form.Channels);
        } else {
            m_outputLayout = SourceLayout();
        }
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!packet || !m_frame) {
            reason = "there was not enough memory to decode it";
            return false;
        }
        const std::int64_t size = m_format->pb != nullptr ? avio_size(m_format->pb) : -1;
        double reported = 0;
        int status = 0;
        while ((status = av_read_frame(m_format.get(), packet.get())) >= 0) {
            if (packet->stream_index == m_stream) {
                // A packet the decoder refuses is passed over: one damaged frame in a long file
                // should not cost the whole file, and a file that is mostly damaged decodes too
                // little to pass the length check below.
                avcodec_send_packet(m_codec.get(), packet.get());
                if (!Drain(reason)) {
                    return false;
                }
            }
            av_packet_unref(packet.get());
            if (progress && size > 0) {
                const double done =
                    static_cast<double>(avio_tell(m_format->pb)) / static_cast<double>(size);
                if (done - reported >= 0.01) {
                    reported = done;
                    progress(std::min(done, 1.0));
                }
            }
        }
        if (status != AVERROR_EOF && m_decodedSeconds == 0) {
            reason = "it could not be read";
            return false;
        }
        avcodec_send_packet(m_codec.get(), nullptr);
        if (!Drain(reason) || !FlushResampler(reason)) {
            return false;
        }
        if (m_decodedSeconds == 0) {
            reason = "no audio could be decoded from it";
            return false;
        }
        if (EndsEarly()) {
            reason = "it ends before its audio does (the file is cut short or damaged)";
            return false;
        }
        return true;
    }

private:
    static AVChannelLayout LayoutOf(const AVChannelLayout& given) {
        AVChannelLayout layout{};
        if (given.order == AV_CHANNEL_ORDER_UNSPEC || given.nb_channels == 0) {
            av_channel_layout_default(&layout, std::max(given.nb_channels, 1));
        } else {
            av_channel_layout_copy(&layout, &given);
        }
        return layout;
    }

    // Whether the decoded audio falls short of the length the file declares. A length that the
    // demuxer only guessed from the bit rate is no measure; a short gap is the decoder's delay.
    bool EndsEarly() const {
        if (m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
            return false;
        }
        const AVStream* stream = m_format->streams[m_stream];
        double declared = 0;
        if (stream->duration != AV_NOPTS_VALUE) {
            declared = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        } else if (m_format->duration != AV_NOPTS_VALUE) {
            declared = static_cast<double>(m_format->duration) / AV_TIME_BASE;
        }
        return m_decodedSeconds < declared * 0.99 - 0.2;
    }

    bool Drain(std::string& reason) {
        while (avcodec_receive_frame(m_codec.get(), m_frame.get()) >= 0) {
            const bool fed = Feed(reason);
            av_frame_unref(m_frame.get());
            if (!fed) {
                return false;
            }
        }
        return true;
    }

    // Resamples the decoded frame and hands it on. A frame whose form differs from the last one's
    // (a stream may change its rate or channels part-way) gets a resampler of its own, after the
    // last one has given up the samples it held.
    bool Feed(std::string& reason) {
        const AVFrame& frame = *m_frame;
        AVChannelLayout layout = LayoutOf(frame.ch_layout);
        const bool changed = !m_resampler || frame.format != m_inputFormat ||
                             frame.sample_rate != m_inputRate ||
                             av_channel_layout_compare(&layout, &m_inputLayout) != 0;
        if (changed) {
            if (m_resampler && !FlushResampler(reason)) {
                return false;
            }
            SwrContext* resampler = nullptr;
            if (swr_alloc_set_opts2(&resampler, &m_outputLayout, AV_SAMPLE_FMT_FLTP, m_outputRate,
                                    &layout, static_cast<AVSampleFormat>(frame.format),
                                    frame.sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                reason = "its audio could not be resampled";
                return false;
            }
            m_resampler.reset(resampler);
            m_inputFormat = frame.format;
            m_inputRate = frame.sample_rate;
            av_channel_layout_uninit(&m_inputLayout);
            m_inputLayout = layout;
        } else {
            av_channel_layout_uninit(&layout);
        }
        m_decodedSeconds += static_cast<double>(frame.nb_samples) / frame.sample_rate;
        return Convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples,
                       reason);
    }

    bool FlushResampler(std::string& reason) {
        if (!m_resampler) {
            return true;
        }
        return Convert(nullptr, 0, reason);
    }

    // Runs the resampler over `samples` input samples (none: what it still holds) and hands the
    // output to the sink.
    bool Convert(const std::uint8_t** input, int samples, std::string& reason) {
        const int channels = m_outputLayout.nb_channels;
        do {
            const int room = std::max(swr_get_out_samples(m_resampler.get(), samples), 256);
            m_planes.resize(static_cast<std::size_t>(channels));
            std::array<std::uint8_t*, AV_NUM_DATA_POINTERS> out{};
            SampleBlock block;
            block.Channels = channels;
            for (int c = 0; c < channels; ++c) {
                auto& plane = m_planes[static_cast<std::size_t>(c)];
                plane.resize(static_cast<std::size_t>(room));
                out[static_cast<std::size_t>(c)] = reinterpret_cast<std::uint8_t*>(plane.data());
                block.Planes[static_cast<std::size_t>(c)] = plane.data();
            }
            const int got = swr_convert(m_resampler.get(), out.data(), room, input, samples);
            if (got < 0) {
                reason = "its audio could not be resampled";
                return false;
            }
            if (got == 0) {
                break;
            }
            block.Samples = got;
            if (!(*m_sink)(block, reason)) {
                return false;
            }
            // Input given once; the loop only goes on to empty what a flush leaves.
            input = nullptr;
            if (samples != 0) {
                break;
            }
        } while (true);
        return true;
    }

    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    int m_stream = -1;
    int m_inputFormat = -1;
    int m_inputRate = 0;
    AVChannelLayout m_inputLayout{};
    AVChannelLayout m_outputLayout{};
    int m_outputRate = 0;
    std::vector<std::vector<float>> m_planes;
    const SampleSink* m_sink = nullptr;
    double m_decodedSeconds = 0;
};

// A meter of integrated loudness and true peak for `channels` channels at `rate`, each channel
// given its place in `layout` so that surround channels are weighted as EBU R128 weights them.
Meter MakeMeter(int channels, int rate, const AVChannelLayout& layout) {
    Meter meter(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                             EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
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

// Feeds a planar block to the meter, which takes interleaved samples.
bool MeterBlock(ebur128_state* meter, const SampleBlock& block, std::vector<float>& scratch) {
    const float* samples = block.Planes[0];
    if (block.Channels > 1) {
        scratch.resize(static_cast<std::size_t>(block.Samples) *
                       static_cast<std::size_t>(block.Channels));
        for (int i = 0; i < block.Samples; ++i) {
            for (int c = 0; c < block.Channels; ++c) {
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
    return host::LoudnessFigure{.IntegratedLufs = integrated,
                                .TruePeakDbtp = 20 * std::log10(peak)};
}

// The loudness of `path` resampled to `form` (zeros: as it is).
std::optional<host::LoudnessFigure> MeasureFile(const std::string& path, OutputForm form,
                                                std::string& reason,
                                                const host::ProgressCallback& progress) {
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
    Meter meter;
    std::vector<float> scratch;
    const SampleSink sink = [&](const SampleBlock& block, std::string& why) {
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
                                progress, reason);
    av_channel_layout_uninit(&layout);
    if (!ran) {
        return std::nullopt;
    }
    std::optional<host::LoudnessFigure> figure =
        meter ? Figures(meter.get(), static_cast<int>(meter->channels)) : std::nullopt;
    if (!figure) {
        reason = "it is silent, so it has no loudness to measure";
    }
    return figure;
}

// The parts of the source's own tag that the converted file carries.
struct SongNames {
    std::string Artist;
    std::string Title;
};

// Encodes planar float blocks with LAME into `out`, after the song's tag; at the end the frame
// LAME kept free at the start is filled with its info tag, which gives players the exact length.
class Mp3Writer {
public:
    // Opens `path` and writes `tag`; the encoder is set for `form` at its bit rate, constant.
    bool Start(const host::StreamFormat& form, const std::string& tag, const std::string& path,
               std::string& reason) {
        m_out.open(path, std::ios::binary | std::ios::trunc);
        if (!m_out) {
            reason = "the new file could not be written";
            return false;
        }
        m_out.write(tag.data(), static_cast<std::streamsize>(tag.size()));
        m_audioStart = static_cast<std::streamoff>(tag.size());
        m_lame.reset(lame_init());
        lame_global_flags* lame = m_lame.get();
        if (lame == nullptr) {
            reason = "the MP3 encoder could not be started";
            return false;
        }
        lame_set_num_channels(lame, form.Channels);
        lame_set_in_samplerate(lame, form.SampleRate);
        lame_set_out_samplerate(lame, form.SampleRate);
        lame_set_mode(lame, form.Channels == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, form.BitrateKbps);
        lame_set_quality(lame, 2);
        lame_set_bWriteVbrTag(lame, 1);
        // The tag is ours; LAME writes none of its own.
        lame_set_write_id3tag_automatic(lame, 0);
        if (lame_init_params(lame) < 0) {
            reason = "the MP3 encoder refused the stock track's form";
            return false;
        }
        return true;
    }

    bool Write(const SampleBlock& block, float gain, std::string& reason) {
        const auto count = static_cast<std::size_t>(block.Samples);
        const float* left = block.Planes[0];
        const float* right = block.Channels > 1 ? block.Planes[1] : left;
        if (gain != 1.0f) {
            m_left.assign(left, left + count);
            m_right.assign(right, right + count);
            for (std::size_t i = 0; i < count; ++i) {
                m_left[i] *= gain;
                m_right[i] *= gain;
            }
            left = m_left.data();
            right = m_right.data();
        }
        // LAME's own bound of the bytes that `count` samples can give.
        m_bytes.resize(count + count / 4 + 7200);
        const int got =
            lame_encode_buffer_ieee_float(m_lame.get(), left, right, block.Samples, m_bytes.data(),
                                          static_cast<int>(m_bytes.size()));
        return Put(got, reason);
    }

    bool Finish(std::string& reason) {
        m_bytes.resize(7200);
        if (!Put(lame_encode_flush(m_lame.get(), m_bytes.data(), static_cast<int>(m_bytes.size())),
                 reason)) {
            return false;
        }
        // The longest MPEG audio frame is 1,441 bytes.
        std::array<unsigned char, 2880> info{};
        const std::size_t length = lame_get_lametag_frame(m_lame.get(), info.data(), info.size());
        if (length > 0 && length <= info.size()) {
            m_out.seekp(m_audioStart);
            m_out.write(reinterpret_cast<const char*>(info.data()),
                        static_cast<std::streamsize>(length));
        }
        m_out.close();
        if (!m_out) {
            reason = "the new file could not be written";
            return false;
        }
        return true;
    }

private:
    bool Put(int got, std::string& reason) {
        if (got < 0) {
            reason = "the MP3 encoder failed";
            return false;
        }
        m_out.write(reinterpret_cast<const char*>(m_bytes.data()), got);
        if (!m_out) {
            reason = "the new file could not be written";
            return false;
        }
        return true;
    }

    std::unique_ptr<lame_global_flags, LameCloser> m_lame;
    std::ofstream m_out;
    std::streamoff m_audioStart = 0;
    std::vector<unsigned char> m_bytes;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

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

FfmpegAudioConverter::FfmpegAudioConverter() {
    // The libraries' own messages would reach the terminal or nowhere; what went wrong reaches
    // the user as the result's reason instead.
    av_log_set_level(AV_LOG_QUIET);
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
    float gain = 1.0f;
    if (matching) {
        // A silent source is refused too: no gain brings silence to a loudness.
        const std::optional<host::LoudnessFigure> source =
            MeasureFile(request.Source, output, result.Reason, Stretch(request.Progress, 0, 0.4));
        if (!source) {
            return result;
        }
        const double wanted = *request.TargetLufs - source->IntegratedLufs;
        const double allowed = kConvertedPeakCeilingDbtp - source->TruePeakDbtp;
        gain = static_cast<float>(std::pow(10.0, std::min(wanted, allowed) / 20));
    }

    DecodedStream stream;
    if (!stream.Open(request.Source, result.Reason)) {
        return result;
    }
    result.Artist = Latin1Text(stream.Artist());
    result.Title = Latin1Text(stream.Title());
    Mp3Writer writer;
    if (!writer.Start(
            host::StreamFormat{
                .SampleRate = form.SampleRate, .Channels = form.Channels, .BitrateKbps = bitrate},
            BuildSongTag(result.Artist, result.Title), request.Target, result.Reason)) {
        return result;
    }
    const SampleSink sink = [&](const SampleBlock& block, std::string& reason) {
        return writer.Write(block, gain, reason);
    };
    const host::ProgressCallback encoding =
        Stretch(request.Progress, matching ? 0.4 : 0, matching ? 0.9 : 1);
    if (!stream.Run(output, sink, encoding, result.Reason) || !writer.Finish(result.Reason)) {
        return result;
    }

    if (matching) {
        // The figure reported is the written file's, decoded as the game will decode it.
        const std::optional<host::LoudnessFigure> reached =
            MeasureFile(request.Target, {}, result.Reason, Stretch(request.Progress, 0.9, 1));
        if (!reached) {
            return result;
        }
        result.Reached = *reached;
    }
    if (request.Progress) {
        request.Progress(1);
    }
    result.Ok = true;
    return result;
}

std::optional<host::LoudnessFigure> FfmpegAudioConverter::Measure(
    const std::string& path, std::string& reason, const host::ProgressCallback& progress) {
    std::optional<host::LoudnessFigure> figure = MeasureFile(path, {}, reason, progress);
    if (figure && progress) {
        progress(1);
    }
    return figure;
}

host::AudioResult FfmpegAudioConverter::ShiftGain(const std::string& source,
                                                  const std::string& target, int steps,
                                                  const host::ProgressCallback& progress) {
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
    if (!ShiftStreamGains(in, out, steps, size, Stretch(progress, 0, 0.3), result.Reason)) {
        return result;
    }
    out.close();
    if (!out) {
        result.Reason = "the new file could not be written";
        return result;
    }
    DecodedStream names;
    if (names.Open(target, result.Reason)) {
        result.Artist = Latin1Text(names.Artist());
        result.Title = Latin1Text(names.Title());
    }
    const std::optional<host::LoudnessFigure> reached =
        MeasureFile(target, {}, result.Reason, Stretch(progress, 0.3, 1));
    if (!reached) {
        return result;
    }
    result.Reached = *reached;
    result.Reason.clear();
    if (progress) {
        progress(1);
    }
    result.Ok = true;
    return result;
}

}  // namespace audio
