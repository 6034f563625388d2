/*
 * Ties the shared module-backed audio converter to the Linux module: the running program's path
 * gives the candidate files, and a loader over them goes into the converter.
 */
#include "host/posix/AudioModule.h"

#include <utility>

#include "host/ModuleAudioConverter.h"
#include "host/NativeHost.h"
#include "host/NativeModule.h"

namespace host {

std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    return ModuleCandidates(executable, kAudioModuleName);
}

// Takes over the list, so a caller can pass its own candidates.
std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    // Linux names reach FFmpeg as they are.
    return MakeModuleAudioConverter(NativeModuleLoader(kAudioModuleName, std::move(candidates)),
                                    nullptr);
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
