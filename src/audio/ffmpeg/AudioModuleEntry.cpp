// The converter module's entry point, the one symbol it exports: see host/posix/AudioModule.h.

#include "audio/ffmpeg/FfmpegAudioConverter.h"

extern "C" __attribute__((visibility("default"))) host::AudioConverter*
grvx3_make_audio_converter() {
    return new audio::FfmpegAudioConverter();
}
