#include "host/posix/AudioModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <utility>

#include "host/ConvertiblePatterns.h"
#include "host/NativeHost.h"

namespace host {
namespace {

// The module's one entry point, which hands over a converter that the caller owns.
using MakeConverter = AudioConverter* (*)();
constexpr const char* kEntryPoint = "grvx3_make_audio_converter";

class ModuleAudioConverter final : public AudioConverter {
public:
    explicit ModuleAudioConverter(std::vector<std::string> candidates)
        : m_candidates(std::move(candidates)) {}

    bool Available() const override { return !Found().empty(); }

    // The patterns come from the build, so the open dialog of a byte copy loads no module.
    std::string ConvertiblePatterns() const override {
        return Available() ? kConvertiblePatterns : std::string();
    }

    AudioResult Convert(const ConvertRequest& request) override {
        return Load() ? m_loaded->Convert(request) : Refusal();
    }

    std::optional<LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                          const ProgressCallback& progress,
                                          const Cancellation* cancel) override {
        if (!Load()) {
            reason = m_failure;
            return std::nullopt;
        }
        return m_loaded->Measure(path, reason, progress, cancel);
    }

    AudioResult ShiftGain(const std::string& source, const LoudnessFigure& sourceFigure,
                          const std::string& target, int steps, const ProgressCallback& progress,
                          const Cancellation* cancel) override {
        return Load() ? m_loaded->ShiftGain(source, sourceFigure, target, steps, progress, cancel)
                      : Refusal();
    }

private:
    std::string Found() const {
        for (const std::string& candidate : m_candidates) {
            if (access(candidate.c_str(), R_OK) == 0) {
                return candidate;
            }
        }
        return {};
    }

    // Loads the module once, whichever of several measuring threads asks first. It is never
    // unloaded: the libraries it brings keep threads and handlers of their own that must not
    // outlive their code.
    bool Load() const {
        const std::lock_guard<std::mutex> hold(m_loading);
        if (m_loaded || !m_failure.empty()) {
            return m_loaded != nullptr;
        }
        const std::string path = Found();
        if (path.empty()) {
            m_failure = std::string("converting audio needs ") + kAudioModuleName +
                        ", which is not installed";
            return false;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto make = module != nullptr ? reinterpret_cast<MakeConverter>(dlsym(module, kEntryPoint))
                                      : nullptr;
        if (make == nullptr) {
            const char* error = dlerror();
            m_failure = "the audio converter " + path + " could not be loaded" +
                        (error != nullptr ? std::string(": ") + error : std::string());
            return false;
        }
        m_loaded.reset(make());
        return true;
    }

    AudioResult Refusal() const {
        AudioResult result;
        result.Reason = m_failure;
        return result;
    }

    std::vector<std::string> m_candidates;
    mutable std::unique_ptr<AudioConverter> m_loaded;
    mutable std::string m_failure;
    mutable std::mutex m_loading;
};

}  // namespace

std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    // GRVX3_AUDIO_MODULE_DIR is the module's install folder below the prefix, from the build.
    const std::filesystem::path installed =
        (folder.parent_path() / GRVX3_AUDIO_MODULE_DIR / kAudioModuleName).lexically_normal();
    return {(folder / kAudioModuleName).string(), installed.string()};
}

std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    return std::make_unique<ModuleAudioConverter>(std::move(candidates));
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
