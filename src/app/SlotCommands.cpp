// The commands over the slots of the game folder: naming them, replacing one and restoring one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Json.h"
#include "app/Program.h"
#include "core/Catalogue.h"
#include "core/DisplayText.h"
#include "core/ErrorFrame.h"
#include "core/RowColour.h"
#include "core/TrackRow.h"
#include "host/ToolSettings.h"

namespace app {

namespace {

std::string TwoDigits(int number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// A slot's state as the list shows it, in the table and in JSON alike: "1" stock, "2" replaced.
const char* StateDigit(core::SlotState state) {
    return state == core::SlotState::Stock ? "1" : "2";
}

}  // namespace

std::string SlotLine(int slot, const std::string& caption) {
    return TwoDigits(slot + 1) + "  " + core::DecodeForDisplay(caption) + "\n";
}

int Program::List(const Arguments& args) {
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    m_soundtrack.LoadTrackList();
    // The table's header names its columns, each above the column's first character.
    std::string out = args.json ? "[" : "#   st name\n";
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const core::TrackRow& row = m_soundtrack.Rows()[static_cast<std::size_t>(slot)];
        if (args.json) {
            out += std::string(slot ? ",\n " : "\n ") + "{\"slot\": " + std::to_string(slot + 1) +
                   ", \"stem\": " + JsonBytes(row.Stem) +
                   ", \"caption\": " + JsonBytes(row.Caption) +
                   ", \"state\": " + JsonBytes(StateDigit(row.State)) +
                   ", \"color\": " + std::to_string(core::RowColour(row.State, false)) + "}";
        } else {
            out += TwoDigits(slot + 1) + "  " + StateDigit(row.State) + "  " +
                   core::DecodeForDisplay(row.Caption) + "\n";
        }
    }
    if (args.json) {
        out += "\n]\n";
    }
    Out(out);
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::Change(const Arguments& args) {
    const std::optional<int> named = ParseSlot(args.positional[0]);
    if (!named) {
        return kExitUsage;
    }
    const int slot = *named;
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    const std::string& file = args.positional[1];
    if (!m_files.FileExists(file)) {
        Err(std::string(kProgram) + ": " + file + ": no readable file\n");
        return kExitFailed;
    }
    // The row is named as at start-up, which tells of a missing music file; whether the slot gets
    // its backup is decided again under the folder's lock, from the slot as the change finds it.
    m_soundtrack.LoadTrack(slot);

    UseAudio();
    // The option decides for this command alone; without it the stored choice does.
    m_soundtrack.SetLoudnessMatching(args.loudness ? *args.loudness
                                                   : host::ReadLoudnessMatching(Store()));
    m_dialogs.SetChosenFile(file);
    bool changed = false;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        changed = m_soundtrack.ChangeTrack(static_cast<std::int16_t>(slot));
    });
    if (!completed || !changed) {
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(m_soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption) + "\n");
    for (const std::string& report : m_soundtrack.LastReports()) {
        Out(report + "\n");
    }
    // Any message, the missing-files one of the slot's naming included, is a problem reported.
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::Restore(const Arguments& args) {
    if (args.positional[0] == "all") {
        return RestoreAll(args);
    }
    const std::optional<int> named = ParseSlot(args.positional[0]);
    if (!named) {
        return kExitUsage;
    }
    const int slot = *named;
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    bool restored = false;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        restored = m_soundtrack.RestoreTrack(static_cast<std::int16_t>(slot));
    });
    if (!completed || !restored) {
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(m_soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption) + "\n");
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::RestoreAll(const Arguments& args) {
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    core::Soundtrack::RestoredSlots result;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle,
                                                 [&] { result = m_soundtrack.RestoreAll(); });
    std::string out;
    for (const int slot : result.Restored) {
        out += SlotLine(slot, m_soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption);
    }
    if (completed) {
        out += std::to_string(result.Restored.size()) + " restored, " +
               std::to_string(result.WithoutBackup) + " without a backup left as they are\n";
    }
    Out(out);
    return completed && m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

}  // namespace app
