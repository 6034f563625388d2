/*
 * Makes a new FfmpegAudioConverter on each call, owned by the caller.
 */
#include "host/NativeHost.h"
#include "host/posix/FfmpegAudioConverter.h"

namespace host {

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return std::make_unique<FfmpegAudioConverter>();
}

}  // namespace host
