#include "host/ModuleAudioConverter.h"

#include <mutex>
#include <utility>

#include "host/ConvertiblePatterns.h"

namespace host {
namespace {

class ModuleAudioConverter final : public AudioConverter {
public:
    explicit ModuleAudioConverter(AudioModuleLoader loader) : m_loader(std::move(loader)) {}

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
        for (const std::string& candidate : m_loader.Candidates) {
            if (m_loader.Exists(candidate)) {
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
            m_failure =
                "converting audio needs " + m_loader.ModuleName + ", which is not installed";
            return false;
        }
        std::string error;
        m_loaded.reset(m_loader.Load(path, error));
        if (!m_loaded) {
            m_failure = "the audio converter " + path + " could not be loaded" +
                        (error.empty() ? std::string() : ": " + error);
            return false;
        }
        return true;
    }

    AudioResult Refusal() const {
        AudioResult result;
        result.Reason = m_failure;
        return result;
    }

    AudioModuleLoader m_loader;
    mutable std::unique_ptr<AudioConverter> m_loaded;
    mutable std::string m_failure;
    mutable std::mutex m_loading;
};

}  // namespace

std::unique_ptr<AudioConverter> MakeModuleAudioConverter(AudioModuleLoader loader) {
    return std::make_unique<ModuleAudioConverter>(std::move(loader));
}

}  // namespace host
