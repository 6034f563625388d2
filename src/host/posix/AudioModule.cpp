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

// The first of `candidates` that can be read; empty when none can.
std::string FirstThere(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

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
                                          const ProgressCallback& progress) override {
        if (!Load()) {
            reason = m_failure;
            return std::nullopt;
        }
        return m_loaded->Measure(path, reason, progress);
    }

    AudioResult ShiftGain(const std::string& source, const LoudnessFigure& sourceFigure,
                          const std::string& target, int steps,
                          const ProgressCallback& progress) override {
        return Load() ? m_loaded->ShiftGain(source, sourceFigure, target, steps, progress)
                      : Refusal();
    }

private:
    std::string Found() const { return FirstThere(m_candidates); }

    // Loads the module once, whichever of several measuring threads asks first. It is never
    // unloaded: the libraries it brings keep threads and handlers of their own that must not
    // outlive their code.
    bool Load() const {
        const std::lock_guard<std::mutex> hold(m_loading);
        if (m_loaded || !m_failure.empty()) {
            return m_loaded != nullptr;
        }
        const auto make = reinterpret_cast<MakeConverter>(LoadModuleEntry(
            m_candidates, kEntryPoint, "converting audio", "audio converter", m_failure));
        if (make == nullptr) {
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

std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    // GRVX3_AUDIO_MODULE_DIR is the modules' install folder below the prefix, from the build.
    const std::filesystem::path installed =
        (folder.parent_path() / GRVX3_AUDIO_MODULE_DIR / moduleName).lexically_normal();
    return {(folder / moduleName).string(), installed.string()};
}

void* LoadModuleEntry(const std::vector<std::string>& candidates, const char* entry,
                      const std::string& what, const std::string& noun, std::string& failure) {
    const std::string path = FirstThere(candidates);
    const std::string name = candidates.empty()
                                 ? std::string()
                                 : std::filesystem::path(candidates[0]).filename().string();
    if (path.empty()) {
        failure = what + " needs " + name + ", which is not installed";
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = module != nullptr ? dlsym(module, entry) : nullptr;
    if (found == nullptr) {
        const char* error = dlerror();
        failure = "the " + noun + " " + path + " could not be loaded" +
                  (error != nullptr ? std::string(": ") + error : std::string());
    }
    return found;
}

void* LoadNativeModuleEntry(const std::string& moduleName, const char* entry,
                            std::string& failure) {
    return LoadModuleEntry(ModuleCandidates(RunningExecutable(), moduleName), entry, "this command",
                           "module", failure);
}

std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    return std::make_unique<ModuleAudioConverter>(std::move(candidates));
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
