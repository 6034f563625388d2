#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SampleBlock.h"
#include "host/Cancellation.h"
#include "host/ProgressCallback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace audio {

// One audio file opened for decoding, its best audio stream decoded and resampled block by block.
// Nothing of the file is held beyond the packet and the frame at hand.
class DecodedStream {
public:
    DecodedStream() = default;
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;
    ~DecodedStream();

    // Opens `path`; answers false with `reason` set when it holds no audio that can be decoded, or
    // declares a form or a length beyond those decoded at all (a sample rate outside 1 kHz to
    // 768 kHz, more than 8 channels, more than 6 hours).
    bool Open(const std::string& path, std::string& reason);

    // The song's artist and title; AIFF files name the artist their author.
    std::string Artist() const { return Tag({"artist", "album_artist", "author"}); }
    std::string Title() const { return Tag({"title"}); }

    int SourceRate() const { return m_codec->sample_rate; }
    int SourceChannels() const { return std::max(m_codec->ch_layout.nb_channels, 1); }

    // The source's audio format in words, as a user knows it: "FLAC", "Vorbis", "WAV".
    std::string SourceKind() const;

    // The channel layout the source's samples come in, as far as the decoder tells it.
    AVChannelLayout SourceLayout() const { return LayoutOf(m_codec->ch_layout); }

    // Decodes the whole stream, handing `sink` each block resampled to `form`; `sink` answering
    // false stops the work. Answers false with `reason` set when no audio, or less than the file
    // declares, could be decoded, and when the audio runs on beyond 6 hours or changes to a form
    // that Open would refuse, and with kCancelledReason once `cancel` (which may be null) is asked.
    bool Run(OutputForm form, const SampleSink& sink, const host::ProgressCallback& progress,
             const host::Cancellation* cancel, std::string& reason);

private:
    struct FormatCloser {
        void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
    };
    struct CodecFreer {
        void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    };
    struct ResamplerFreer {
        void operator()(SwrContext* context) const { swr_free(&context); }
    };
    struct FrameFreer {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };

    // Finds the demuxer of the file at `url` from its first bytes, as avformat_open_input would,
    // but takes it only when the bytes name it surely: for a guess at or under FFmpeg's own
    // "misdetection possible" score a few hundred bytes of anything pass as raw ADPCM or the
    // like, and would be "converted" into a blip of noise.
    static bool ProbeKind(const std::string& url, const AVInputFormat*& kind);

    // The text of the first of the source's own tags `keys` that it has, from the file's tags or
    // else from the audio stream's, where Ogg and some others keep them.
    std::string Tag(std::initializer_list<const char*> keys) const;

    static AVChannelLayout LayoutOf(const AVChannelLayout& given);

    // The length in seconds that the file declares; 0 when it declares none. A length that the
    // demuxer only guessed from the bit rate is no measure.
    double DeclaredSeconds() const;

    // Whether the decoded audio falls short of the length the file declares; a short gap is the
    // decoder's delay.
    bool EndsEarly() const;

    bool Drain(std::string& reason);

    // Resamples the decoded frame and hands it on. A frame whose form differs from the last one's
    // (a stream may change its rate or channels part-way) gets a resampler of its own, after the
    // last one has given up the samples it held.
    bool Feed(std::string& reason);

    bool FlushResampler(std::string& reason);

    // Runs the resampler over `samples` input samples (none: what it still holds) and hands the
    // output to the sink.
    bool Convert(const std::uint8_t** input, int samples, std::string& reason);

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

}  // namespace audio
