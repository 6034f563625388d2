#pragma once

#include <array>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

// What the decoder hands the encoder and the loudness meter: the converter's own parts, seen by
// its sources only.
namespace audio {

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

}  // namespace audio
