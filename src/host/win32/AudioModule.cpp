/*
 * Builds the Windows audio converter from a list of candidate paths, a loader for the module and a
 * function that turns ANSI names into UTF-8.
 */
#include "host/win32/AudioModule.h"

#include <utility>

#include "host/ModuleAudioConverter.h"
#include "host/NativeHost.h"
#include "host/NativeModule.h"

namespace host {

std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    return ModuleCandidates(executable, kAudioModuleName);
}

std::string Utf8FromAnsi(const std::string& bytes) {
    // The system calls convert a code page only to or from UTF-16, hence the two steps; empty
    // bytes give empty text.
    return Utf8FromWide(WideFromAnsi(bytes));
}

std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    return MakeModuleAudioConverter(NativeModuleLoader(kAudioModuleName, std::move(candidates)),
                                    &Utf8FromAnsi);
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
