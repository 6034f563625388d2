#include "DecodedStream.h"

#include <algorithm>
#include <array>

namespace audio {
namespace {

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

}  // namespace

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
    m_codec.reset(avcodec_alloc_context3(codec));
    const AVStream* stream = format->streams[m_stream];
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
                        const host::ProgressCallback& progress, std::string& reason) {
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

AVChannelLayout DecodedStream::LayoutOf(const AVChannelLayout& given) {
    AVChannelLayout layout{};
    if (given.order == AV_CHANNEL_ORDER_UNSPEC || given.nb_channels == 0) {
        av_channel_layout_default(&layout, std::max(given.nb_channels, 1));
    } else {
        av_channel_layout_copy(&layout, &given);
    }
    return layout;
}

bool DecodedStream::EndsEarly() const {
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
    return Convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, reason);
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
