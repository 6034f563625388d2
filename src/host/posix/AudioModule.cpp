#include "host/posix/AudioModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "host/AudioModuleEntry.h"
#include "host/ModuleAudioConverter.h"
#include "host/NativeHost.h"

namespace host {

std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    // GRVX3_AUDIO_MODULE_DIR is the module's install folder below the prefix, from the build.
    const std::filesystem::path installed =
        (folder.parent_path() / GRVX3_AUDIO_MODULE_DIR / kAudioModuleName).lexically_normal();
    return {(folder / kAudioModuleName).string(), installed.string()};
}

std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    return MakeModuleAudioConverter({
        .ModuleName = kAudioModuleName,
        .Candidates = std::move(candidates),
        .Exists = [](const std::string& path) { return access(path.c_str(), R_OK) == 0; },
        // Linux names reach FFmpeg as they are.
        .Load = [](const std::string& path, std::string& error) -> AudioConverter* {
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            auto make =
                module != nullptr
                    ? reinterpret_cast<MakeAudioConverter>(dlsym(module, kAudioModuleEntryPoint))
                    : nullptr;
            if (make == nullptr) {
                const char* text = dlerror();
                error = text != nullptr ? text : "";
                return nullptr;
            }
            return make(nullptr);
        },
    });
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
