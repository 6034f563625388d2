// The converter module's entry point, the one symbol it exports: see host/ModuleAudioConverter.h.
// GRVX3_MODULE_EXPORT, from the build, is how the platform's linker is told to export it.

#include "audio/ffmpeg/FfmpegAudioConverter.h"

extern "C" GRVX3_MODULE_EXPORT host::AudioConverter* grvx3_make_audio_converter(
    host::MediaNameForm mediaName) {
    return new audio::FfmpegAudioConverter(mediaName);
}
