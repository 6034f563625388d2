#include "DecodedStream.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace audio {
namespace {

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The forms of audio that are decoded at all. A header may declare any figures, and the work a
// conversion does follows them: each second at 1 Hz becomes 44,100 samples of the stock form, and
// the resampler's filter for half a gigahertz takes gigabytes. Real music lies well inside these.
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 768000;
constexpr int kMostChannels = 8;
constexpr int kLongestHours = 6;
constexpr double kLongestSeconds = kLongestHours * 3600.0;

// About how many samples a channel each block handed on holds at most.
constexpr int kBlockSamples = 16384;

// Why audio of `rate` Hz in `channels` channels is not decoded; empty when it is.
std::string FormRefusal(int rate, int channels) {
    if (rate < kLowestRate || rate > kHighestRate) {
        return "it declares a sample rate of " + std::to_string(rate) + " Hz";
    }
    if (channels > kMostChannels) {
        return "it declares " + std::to_string(channels) + " channels";
    }
    return {};
}

}  // namespace

std::string DecodedStream::SourceKind() const {
    struct Kind {
        AVCodecID codec;
        const char* name;
    };
    constexpr std::array<Kind, 12> kKinds = {{
        {AV_CODEC_ID_FLAC, "FLAC"},
        {AV_CODEC_ID_VORBIS, "Vorbis"},
        {AV_CODEC_ID_OPUS, "Opus"},
        {AV_CODEC_ID_AAC, "AAC"},
        {AV_CODEC_ID_ALAC, "ALAC"},
        {AV_CODEC_ID_MP1, "MP1"},
        {AV_CODEC_ID_MP2, "MP2"},
        {AV_CODEC_ID_MP3, "MP3"},
        {AV_CODEC_ID_WMAV1, "WMA"},
        {AV_CODEC_ID_WMAV2, "WMA"},
        {AV_CODEC_ID_WAVPACK, "WavPack"},
        {AV_CODEC_ID_APE, "Monkey's Audio"},
    }};
    const AVCodecID codec = m_codec->codec_id;
    for (const Kind& kind : kKinds) {
        if (kind.codec == codec) {
            return kind.name;
        }
    }
    // Plain samples are known by the file that holds them: WAV, AIFF.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    const bool samples = codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT;
    std::string name =
        samples || descriptor == nullptr ? m_format->iformat->name : descriptor->name;
    name = name.substr(0, name.find(','));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

DecodedStream::~DecodedStream() {
    av_channel_layout_uninit(&m_inputLayout);
    av_channel_layout_uninit(&m_outputLayout);
}

bool DecodedStream::Open(const std::string& path, std::string& reason) {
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
    // The figures are checked as the file gives them, before a decoder or a resampler is made
    // for them.
    const AVStream* stream = format->streams[m_stream];
    reason = FormRefusal(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels);
    if (reason.empty() && DeclaredSeconds() > kLongestSeconds) {
        reason = "it declares more than " + std::to_string(kLongestHours) + " hours of audio";
    }
    if (!reason.empty()) {
        return false;
    }
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(m_codec.get(), codec, nullptr) < 0) {
        reason = "its audio decoder could not be started";
        return false;
    }
    return true;
}

bool DecodedStream::ProbeKind(const std::string& url, const AVInputFormat*& kind) {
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

std::string DecodedStream::Tag(std::initializer_list<const char*> keys) const {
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

bool DecodedStream::Run(OutputForm form, const SampleSink& sink,
                        const host::ProgressCallback& progress, const host::Cancellation* cancel,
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
        // Looked at for each packet, a few milliseconds of audio, so a cancel stops the work at
        // once whether or not the file's size lets it report progress.
        if (host::IsCancelled(cancel)) {
            av_packet_unref(packet.get());
            reason = host::kCancelledReason;
            return false;
        }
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

AVChannelLayout DecodedStream::LayoutOf(const AVChannelLayout& given) {
    AVChannelLayout layout{};
    if (given.order == AV_CHANNEL_ORDER_UNSPEC || given.nb_channels == 0) {
        av_channel_layout_default(&layout, std::max(given.nb_channels, 1));
    } else {
        av_channel_layout_copy(&layout, &given);
    }
    return layout;
}

double DecodedStream::DeclaredSeconds() const {
    if (m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        return 0;
    }
    const AVStream* stream = m_format->streams[m_stream];
    if (stream->duration != AV_NOPTS_VALUE) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (m_format->duration != AV_NOPTS_VALUE) {
        return static_cast<double>(m_format->duration) / AV_TIME_BASE;
    }
    return 0;
}

bool DecodedStream::EndsEarly() const {
    return m_decodedSeconds < DeclaredSeconds() * 0.99 - 0.2;
}

bool DecodedStream::Drain(std::string& reason) {
    while (avcodec_receive_frame(m_codec.get(), m_frame.get()) >= 0) {
        const bool fed = Feed(reason);
        av_frame_unref(m_frame.get());
        if (!fed) {
            return false;
        }
    }
    return true;
}

bool DecodedStream::Feed(std::string& reason) {
    const AVFrame& frame = *m_frame;
    // A stream may declare one form and decode to another, or declare no length and run on.
    reason = FormRefusal(frame.sample_rate, frame.ch_layout.nb_channels);
    if (!reason.empty()) {
        return false;
    }
    m_decodedSeconds += static_cast<double>(frame.nb_samples) / frame.sample_rate;
    if (m_decodedSeconds > kLongestSeconds) {
        reason = "it holds more than " + std::to_string(kLongestHours) + " hours of audio";
        return false;
    }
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
    // The frame goes to the resampler in pieces, each giving about kBlockSamples, so that no
    // buffer grows with the frame: 65,535 samples at 1 kHz would make almost three million at
    // 44.1 kHz, in each of the resampler's own buffers as well as in ours.
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? m_inputLayout.nb_channels : 1;
    const auto stride = static_cast<std::size_t>(av_get_bytes_per_sample(format)) *
                        static_cast<std::size_t>(planar ? 1 : m_inputLayout.nb_channels);
    const int piece = static_cast<int>(
        std::max<std::int64_t>(1, std::int64_t{kBlockSamples} * frame.sample_rate / m_outputRate));
    std::array<const std::uint8_t*, kMostChannels> input{};
    for (int at = 0; at < frame.nb_samples; at += piece) {
        for (int p = 0; p < planes; ++p) {
            input[static_cast<std::size_t>(p)] =
                frame.extended_data[p] + static_cast<std::size_t>(at) * stride;
        }
        if (!Convert(input.data(), std::min(piece, frame.nb_samples - at), reason)) {
            return false;
        }
    }
    return true;
}

bool DecodedStream::FlushResampler(std::string& reason) {
    if (!m_resampler) {
        return true;
    }
    return Convert(nullptr, 0, reason);
}

bool DecodedStream::Convert(const std::uint8_t** input, int samples, std::string& reason) {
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

}  // namespace audio
