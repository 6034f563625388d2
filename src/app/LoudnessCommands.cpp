// The commands of loudness matching: its stored setting, and the loudness of each slot beside its
// stock track's.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/LoudnessReport.h"
#include "app/Program.h"
#include "core/Catalogue.h"
#include "host/ToolSettings.h"

namespace app {

int Program::Settings(const Arguments& args) {
    if (args.positional[0] != "loudness") {
        return UsageError("the one setting is loudness, not '" + args.positional[0] + "'");
    }
    if (args.positional.size() == 1) {
        Out(std::string(host::ReadLoudnessMatching(Store()) ? "on" : "off") + "\n");
        return kExitOk;
    }
    const std::optional<bool> on = OnOff(args.positional[1]);
    if (!on) {
        return UsageError("loudness is on or off, not '" + args.positional[1] + "'");
    }
    // A stored "on" that no change can honour would only bring a box to every later change, so
    // where the build has no converter the choice is refused and the store left as it is.
    if (*on && !m_converter->Available()) {
        Err(std::string(kProgram) +
            ": loudness matching is not available on this system yet, so it cannot be turned on\n");
        return kExitFailed;
    }
    if (const std::int32_t code = host::SaveLoudnessMatching(Store(), *on); code != 0) {
        Err(std::string(kProgram) + ": the setting could not be stored: " +
            m_store->Describe(code) + " (error " + std::to_string(code) + ")\n");
        return kExitFailed;
    }
    Out(std::string(*on ? "on" : "off") + "\n");
    return kExitOk;
}

int Program::Loudness(const Arguments& args) {
    std::optional<int> only;
    if (!args.positional.empty()) {
        only = ParseSlot(args.positional[0]);
        if (!only) {
            return kExitUsage;
        }
    }
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    if (!m_converter->Available()) {
        Err(std::string(kProgram) + ": " + core::kMeasuringUnavailableReason + "\n");
        return kExitFailed;
    }
    m_soundtrack.SetGameFolder(*folder);
    UseAudio();
    std::vector<LoudnessLine> lines;
    bool failed = false;
    for (int slot = only.value_or(0); slot <= only.value_or(core::kSlotCount - 1); ++slot) {
        LoudnessLine line;
        line.Slot = slot;
        const std::string music = core::MusicFile(*folder, core::StemOf(slot));
        std::string reason;
        m_progress.Begin();
        line.Music = m_converter->Measure(m_files.PathOnDisk(music), reason,
                                          [this](double done) { m_progress.Advance(done); });
        m_progress.End();
        if (!line.Music) {
            Err(std::string(kProgram) + ": " + music + ": " + reason + "\n");
            failed = true;
        }
        reason.clear();
        try {
            line.Stock = m_soundtrack.StockFigure(slot, reason);
        } catch (const std::exception& failure) {
            reason = failure.what();
        }
        if (!line.Stock) {
            Err(std::string(kProgram) + ": the stock track of slot " + std::to_string(slot + 1) +
                ": " + reason + "\n");
            failed = true;
        }
        lines.push_back(line);
    }
    Out(args.json ? LoudnessJson(lines) : LoudnessTable(lines));
    return failed ? kExitFailed : kExitOk;
}

}  // namespace app
