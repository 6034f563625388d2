#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SampleBlock.h"
#include "host/StreamFormat.h"

extern "C" {
#include <lame/lame.h>
}

namespace audio {

// Encodes planar float blocks with LAME into `out`, after the song's tag; at the end the frame
// LAME kept free at the start is filled with its info tag, which gives players the exact length.
class Mp3Writer {
public:
    // Opens `path` and writes `tag`; the encoder is set for `form` at its bit rate, constant.
    bool Start(const host::StreamFormat& form, const std::string& tag, const std::string& path,
               std::string& reason);

    // Encodes `block` with each sample multiplied by `gain`, the one channel of a mono block
    // given for both.
    bool Write(const SampleBlock& block, float gain, std::string& reason);

    // Writes what the encoder still holds and its info tag, and closes the file.
    bool Finish(std::string& reason);

private:
    struct LameCloser {
        void operator()(lame_global_flags* flags) const { lame_close(flags); }
    };

    bool Put(int got, std::string& reason);

    std::unique_ptr<lame_global_flags, LameCloser> m_lame;
    std::ofstream m_out;
    std::streamoff m_audioStart = 0;
    std::vector<unsigned char> m_bytes;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

}  // namespace audio
