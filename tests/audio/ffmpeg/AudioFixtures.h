#pragma once

// Audio files the converter's tests make for themselves, with Debian's ffmpeg program or byte by
// byte, and what that program, not the converter, reads back from a written file. Under Wine the
// program is the build machine's too (fakes/HostShell.h).

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/MpegFrame.h"
#include "fakes/HostShell.h"

namespace fixtures {

// The build machine's shell, with Debian's ffmpeg program, on either platform.
using fakes::Quoted;
using fakes::Shell;

// A sine of `frequency` Hz at `amplitude` (full scale 1) in every channel, `seconds` long.
inline std::string Sine(double amplitude, int rate, double seconds, int frequency = 440) {
    return "aevalsrc=" + std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(frequency) +
           "*t):s=" + std::to_string(rate) + ":d=" + std::to_string(seconds);
}

// Writes `source` (an ffmpeg filter source) to `path` with the output options `options`.
inline void MakeAudio(const std::string& path, const std::string& source,
                      const std::string& options) {
    Shell("ffmpeg -nostdin -v error -y -f lavfi -i " + Quoted(source) + " " + options + " " +
          Quoted(path));
}

// A PCM WAV file with the header fields as given, however unlikely, as a hostile file may have
// them.
struct Wav {
    std::uint32_t rate = 44100;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    // 0: channels * bits / 8.
    std::uint16_t blockAlign = 0;
    // The data chunk's size; none: that of `samples`.
    std::optional<std::uint32_t> dataSize = std::nullopt;
    // The bytes after the header.
    std::string samples = {};
    // The file's length, when it is longer than its bytes: the rest is a hole, read as zeros.
    std::uint64_t length = 0;
};

inline void WriteWav(const std::string& path, const Wav& wav) {
    auto le = [](std::uint64_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return out;
    };
    const std::uint32_t align = wav.blockAlign != 0
                                    ? wav.blockAlign
                                    : wav.channels * static_cast<std::uint32_t>(wav.bits) / 8;
    const std::string format = le(1, 2) + le(wav.channels, 2) + le(wav.rate, 4) +
                               le(std::uint64_t{wav.rate} * align & 0xFFFFFFFF, 4) + le(align, 2) +
                               le(wav.bits, 2);
    const std::string body = "WAVEfmt " + le(format.size(), 4) + format + "data" +
                             le(wav.dataSize.value_or(wav.samples.size()), 4) + wav.samples;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "RIFF" << le(body.size() & 0xFFFFFFFF, 4) << body;
        if (!out) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    if (wav.length > 8 + body.size()) {
        std::filesystem::resize_file(path, wav.length);
    }
}

// A WAV file that declares no length, which is then read to its end: a data chunk of size 0, then
// 6 hours and 6 minutes of 8-bit samples at 1 kHz, all a hole on disk.
inline void WriteEndlessWav(const std::string& path) {
    WriteWav(
        path,
        {.rate = 1000, .channels = 1, .bits = 8, .dataSize = 0, .length = 44 + 366 * 60 * 1000});
}

// `seconds` of a 16-bit sine of `frequency` Hz at half of full scale in every channel.
inline std::string SineSamples(std::uint32_t rate, int channels, double seconds,
                               double frequency = 200) {
    std::string samples;
    const auto count = static_cast<long>(std::lround(seconds * rate));
    for (long i = 0; i < count; ++i) {
        const auto value = static_cast<std::int16_t>(
            std::lround(16384 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        for (int c = 0; c < channels; ++c) {
            samples += static_cast<char>(value & 0xFF);
            samples += static_cast<char>((value >> 8) & 0xFF);
        }
    }
    return samples;
}

// The first audio stream of `path` as ffprobe reports it: codec name, sample rate, channels.
struct Probed {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
};
inline Probed Probe(const std::string& path) {
    const std::string out = Shell(
        "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
        "-of default=noprint_wrappers=1 " +
        Quoted(path));
    Probed probed;
    auto value = [&out](const std::string& key) {
        const std::size_t at = out.find(key + "=");
        if (at == std::string::npos) {
            return std::string();
        }
        const std::size_t start = at + key.size() + 1;
        return out.substr(start, out.find('\n', start) - start);
    };
    probed.codec = value("codec_name");
    probed.sampleRate = std::stoi("0" + value("sample_rate"));
    probed.channels = std::stoi("0" + value("channels"));
    return probed;
}

// How many samples a channel of `path` decodes to, as ffmpeg decodes it.
inline long DecodedSamples(const std::string& path) {
    const std::string out =
        Shell("ffmpeg -nostdin -v error -i " + Quoted(path) + " -ac 1 -f s16le - | wc -c");
    return std::stol(out) / 2;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The MPEG frames of an MP3 file, found by chaining headers from the first one after any ID3v2
// tag: each frame's offset and header.
struct FoundFrame {
    std::size_t offset;
    audio::MpegFrameHeader header;
};
inline std::vector<FoundFrame> FramesOf(const std::string& bytes) {
    std::size_t at = 0;
    if (bytes.compare(0, 3, "ID3") == 0) {
        at = 10 + ((static_cast<std::size_t>(bytes[6]) & 0x7F) << 21 |
                   (static_cast<std::size_t>(bytes[7]) & 0x7F) << 14 |
                   (static_cast<std::size_t>(bytes[8]) & 0x7F) << 7 |
                   (static_cast<std::size_t>(bytes[9]) & 0x7F));
    }
    std::vector<FoundFrame> frames;
    while (at + 4 <= bytes.size()) {
        const auto header =
            audio::ParseFrameHeader(reinterpret_cast<const unsigned char*>(bytes.data() + at));
        if (!header || at + header->Length > bytes.size()) {
            break;
        }
        frames.push_back({at, *header});
        at += header->Length;
    }
    return frames;
}

}  // namespace fixtures
