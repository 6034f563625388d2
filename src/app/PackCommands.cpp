// The commands over a soundtrack as one file: writing the replaced slots into a pack, and
// applying a pack to the game folder.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/Commands.h"
#include "app/Program.h"
#include "core/ErrorFrame.h"
#include "host/NativeHost.h"
#include "pack/PackCodec.h"
#include "pack/PackExport.h"
#include "pack/PackImport.h"
#include "pack/PackModule.h"

namespace app {

namespace {

// GRVX3_VERSION comes from the build: the version a pack's manifest names as its maker's.
constexpr const char* kToolVersion = GRVX3_VERSION;

// A test hook, read by the command-line program only, so that a test can kill an import at a
// step: GRVX3_TEST_IMPORT_PAUSE names the step ("staged", "backed-up" or "journaled") after
// which the import waits a minute.
std::function<void(pack::ImportStep)> PauseFromEnvironment() {
    const char* text = std::getenv("GRVX3_TEST_IMPORT_PAUSE");
    if (text == nullptr) {
        return {};
    }
    const std::string name = text;
    return [name](pack::ImportStep step) {
        const char* reached = step == pack::ImportStep::Staged     ? "staged"
                              : step == pack::ImportStep::BackedUp ? "backed-up"
                                                                   : "journaled";
        if (name == reached) {
            std::this_thread::sleep_for(std::chrono::minutes(1));
        }
    };
}

// The codec of the pack module, loaded now; nullptr once the failure is told.
std::unique_ptr<pack::PackCodec> LoadCodec() {
    std::string failure;
    std::unique_ptr<pack::PackCodec> codec =
        pack::LoadPackCodec(&host::LoadNativeModuleEntry, failure);
    if (!codec) {
        Err(std::string(kProgram) + ": " + failure + "\n");
    }
    return codec;
}

}  // namespace

std::unique_ptr<pack::PackCodec> Program::OpenForPack(const Arguments& args) {
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return nullptr;
    }
    return LoadCodec();
}

int Program::Export(const Arguments& args) {
    const std::unique_ptr<pack::PackCodec> codec = OpenForPack(args);
    if (!codec) {
        return kExitFailed;
    }
    const std::string& packPath = args.positional[0];
    std::vector<pack::PackSlot> written;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        written = pack::ExportPack(*codec, m_soundtrack, m_files, m_converter.get(), packPath,
                                   std::string(kProgram) + " " + kToolVersion);
    });
    if (!completed) {
        return kExitFailed;
    }
    std::string out;
    for (const pack::PackSlot& slot : written) {
        out += SlotLine(slot.Slot, slot.Name);
    }
    out += std::to_string(written.size()) + " replaced slots written to " + packPath + "\n";
    Out(out);
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::Import(const Arguments& args) {
    const std::unique_ptr<pack::PackCodec> codec = OpenForPack(args);
    if (!codec) {
        return kExitFailed;
    }
    const std::string& packPath = args.positional[0];
    UseAudio();
    m_soundtrack.SetLoudnessMatching(args.loudness ? *args.loudness
                                                   : host::ReadLoudnessMatching(Store()));
    pack::ImportOptions options;
    options.AtStep = PauseFromEnvironment();
    pack::ImportResult result;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        result = pack::ImportPack(*codec, m_soundtrack, m_files, packPath, options);
    });
    if (!completed) {
        return kExitFailed;
    }
    if (!result.Applied) {
        Err(std::string(kProgram) + ": " + result.Refusal + "\n");
        return kExitFailed;
    }
    m_soundtrack.LoadTrackList();
    std::string out;
    for (const pack::ImportResult::Slot& slot : result.Slots) {
        out +=
            SlotLine(slot.Index, m_soundtrack.Rows()[static_cast<std::size_t>(slot.Index)].Caption);
        for (const std::string& report : slot.Reports) {
            out += "    " + report + "\n";
        }
    }
    out += std::to_string(result.Slots.size()) + " slots applied from " + packPath + "\n";
    Out(out);
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

}  // namespace app
