#include "host/ModuleAudioConverter.h"

#include <mutex>
#include <utility>

#include "host/ConvertiblePatterns.h"

namespace host {
namespace {

class ModuleAudioConverter final : public AudioConverter {
public:
    ModuleAudioConverter(ModuleLoader loader, MediaNameForm form)
        : m_loader(std::move(loader)), m_form(form) {}

    bool Available() const override { return !FoundModule(m_loader).empty(); }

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
    // Loads the module once, whichever of several measuring threads asks first. It is never
    // unloaded: the libraries it brings keep threads and handlers of their own that must not
    // outlive their code.
    bool Load() const {
        const std::lock_guard<std::mutex> hold(m_loading);
        if (m_loaded || !m_failure.empty()) {
            return m_loaded != nullptr;
        }
        const auto make = reinterpret_cast<MakeAudioConverter>(LoadModuleEntry(
            m_loader, kAudioModuleEntryPoint, "converting audio", "audio converter", m_failure));
        if (make == nullptr) {
            return false;
        }
        m_loaded.reset(make(m_form));
        return true;
    }

    AudioResult Refusal() const {
        AudioResult result;
        result.Reason = m_failure;
        return result;
    }

    ModuleLoader m_loader;
    MediaNameForm m_form;
    mutable std::unique_ptr<AudioConverter> m_loaded;
    mutable std::string m_failure;
    mutable std::mutex m_loading;
};

}  // namespace

std::unique_ptr<AudioConverter> MakeModuleAudioConverter(ModuleLoader loader, MediaNameForm form) {
    return std::make_unique<ModuleAudioConverter>(std::move(loader), form);
}

}  // namespace host
