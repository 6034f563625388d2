#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fakes {

// The four header bytes of one form of MPEG audio frame and the length of each frame of that form,
// as the MPEG audio standard's tables give it.
struct FrameForm {
    std::string header;
    std::size_t length;
};

// MPEG-2 Layer III, 16 kHz, stereo, 8 kbps: 72 * 8000 / 16000 = 36 bytes a frame, so that a few
// hundred bytes already hold a chain of frames.
inline const FrameForm kSmallFrames{std::string("\xFF\xF3\x18\x00", 4), 36};
// MPEG-1 Layer III, 44.1 kHz, stereo, 128 kbps: 144 * 128000 / 44100 = 417 bytes.
inline const FrameForm kStereo128Frames{std::string("\xFF\xFB\x90\x00", 4), 417};
// MPEG-1 Layer III, 48 kHz, mono, 32 kbps: 144 * 32000 / 48000 = 96 bytes.
inline const FrameForm kMono32Frames{std::string("\xFF\xFB\x14\xC0", 4), 96};
// MPEG-1 Layer II, 44.1 kHz, stereo, 128 kbps: 417 bytes, but not the game's Layer III.
inline const FrameForm kLayer2Frames{std::string("\xFF\xFD\x90\x00", 4), 417};

// `length` bytes of MP3 audio: frames of `form` one after another, each header followed by
// `fill`, the last frame cut where the length ends. Distinct fills tell files apart.
inline std::string Mp3Audio(char fill, std::size_t length, const FrameForm& form = kSmallFrames) {
    std::string frame = form.header + std::string(form.length - form.header.size(), fill);
    std::string audio;
    while (audio.size() < length) {
        audio += frame;
    }
    audio.resize(length);
    return audio;
}

// MPEG-1 Layer III, 44.1 kHz, stereo, free format: the header gives no bit rate, so its frames,
// 300 bytes each here (about 92 kbit/s), are as long as the distance to the next header.
inline const FrameForm kFreeFormatFrames{std::string("\xFF\xFB\x00\x00", 4), 300};

// `value` as `count` little-endian bytes.
inline std::string LittleEndianBytes(std::uint32_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// An APE tag of one item, with its header or (as version 1 wrote them) its footer alone.
inline std::string ApeTag(bool withHeader) {
    const std::string item =
        LittleEndianBytes(4, 4) + LittleEndianBytes(0, 4) + "Title" + std::string(1, '\0') + "Song";
    auto part = [&](std::uint32_t flags) {
        return "APETAGEX" + LittleEndianBytes(2000, 4) +
               LittleEndianBytes(static_cast<std::uint32_t>(item.size()) + 32, 4) +
               LittleEndianBytes(1, 4) + LittleEndianBytes(flags, 4) + std::string(8, '\0');
    };
    const std::uint32_t hasHeader = withHeader ? 0x80000000U : 0;
    return (withHeader ? part(hasHeader | 0x20000000U) : "") + item + part(hasHeader);
}

// A Lyrics3 v2 tag of one line.
inline std::string Lyrics3Tag() {
    const std::string body = "LYRICSBEGININD00003110LYR00005hello";
    std::string size = std::to_string(body.size());
    return body + std::string(6 - size.size(), '0') + size + "LYRICS200";
}

// A RIFF/WAVE file whose data chunk holds `frames` and whose format is `formatTag` (0x55 for MPEG
// Layer III, 1 for PCM).
inline std::string RiffWave(const std::string& frames, std::uint16_t formatTag) {
    const std::string format = LittleEndianBytes(formatTag, 2) + LittleEndianBytes(2, 2) +
                               LittleEndianBytes(44100, 4) + LittleEndianBytes(16000, 4) +
                               LittleEndianBytes(1, 2) + LittleEndianBytes(0, 2) +
                               LittleEndianBytes(12, 2) + std::string(12, '\x01');
    const std::string body = "WAVEfmt " + LittleEndianBytes(30, 4) + format + "fact" +
                             LittleEndianBytes(4, 4) + LittleEndianBytes(1152, 4) + "data" +
                             LittleEndianBytes(static_cast<std::uint32_t>(frames.size()), 4) +
                             frames;
    return "RIFF" + LittleEndianBytes(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// An ID3v2.3 tag of `body` bytes whose size is written as a plain number, not in sync-safe bytes.
inline std::string PlainSizedID3v2(std::uint32_t body) {
    std::string size;
    for (int shift = 24; shift >= 0; shift -= 8) {
        size += static_cast<char>((body >> shift) & 0xFF);
    }
    return std::string("ID3\x03\x00\x00", 6) + size + "TIT2" + std::string(body - 4, 'p');
}

// One form that real MP3 files take, as a standard decoder plays them.
struct Mp3Form {
    const char* name;
    std::string bytes;
    std::size_t audioStart = 0;  // where its first frame starts
    bool cutFrame = false;       // the last frame runs past the end of the file
};

// The forms of MP3 data that go in byte for byte, made from frames; `tag` is a leading ID3v2 tag.
inline std::vector<Mp3Form> RealMp3Forms(const std::string& tag) {
    const FrameForm& form = kStereo128Frames;
    auto frames = [&](int count) { return Mp3Audio('a', form.length * count, form); };
    // Junk that holds a sync word of its own, which chains to nothing.
    const std::string junk = std::string(100, 'j') + form.header + std::string(193, 'j');
    const std::string riffHead = RiffWave("", 0x55);
    const std::string plain200 = PlainSizedID3v2(200);
    const std::string plain256 = PlainSizedID3v2(256);
    return {
        {.name = "junk before the first frame", .bytes = junk + frames(6), .audioStart = 297},
        {.name = "two ID3v2 tags in a row",
         .bytes = tag + tag + frames(6),
         .audioStart = 2 * tag.size()},
        {.name = "free-format frames",
         .bytes = Mp3Audio('f', kFreeFormatFrames.length * 8, kFreeFormatFrames)},
        {.name = "a RIFF/WAVE file of format 0x55",
         .bytes = RiffWave(frames(6), 0x55),
         .audioStart = riffHead.size()},
        {.name = "1,000 zero bytes, then frames",
         .bytes = std::string(1000, '\0') + frames(6),
         .audioStart = 1000},
        {.name = "an ID3v2 tag and 5,000 zero bytes",
         .bytes = tag + std::string(5000, '\0') + frames(6),
         .audioStart = tag.size() + 5000},
        {.name = "one frame, then an APE tag", .bytes = frames(1) + ApeTag(true)},
        {.name = "two frames, then an APE tag without header", .bytes = frames(2) + ApeTag(false)},
        {.name = "three frames, Lyrics3 and ID3v1",
         .bytes = tag + frames(3) + Lyrics3Tag() + std::string("TAG") + std::string(125, ' '),
         .audioStart = tag.size()},
        {.name = "three frames, then a cut frame",
         .bytes = tag + frames(3) + Mp3Audio('c', 200, form),
         .audioStart = tag.size(),
         .cutFrame = true},
        {.name = "one frame, then a cut frame", .bytes = frames(1) + form.header, .cutFrame = true},
        {.name = "an ID3v2 size with its high bits set",
         .bytes = plain200 + frames(6),
         .audioStart = plain200.size()},
        {.name = "an ID3v2 size of 7-bit bytes read plainly",
         .bytes = plain256 + frames(6),
         .audioStart = plain256.size()},
    };
}

}  // namespace fakes
