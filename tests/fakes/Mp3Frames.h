#pragma once

#include <cstddef>
#include <string>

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

}  // namespace fakes
