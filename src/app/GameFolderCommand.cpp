// The command that shows the game folder kept in the settings store, or checks and stores another.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/Commands.h"
#include "app/Program.h"
#include "core/DisplayText.h"
#include "core/GameFolder.h"
#include "host/GameLocation.h"

namespace app {

namespace {

// `folder` as an absolute path: a relative one is taken from the current folder.
std::string AbsoluteFolder(const std::string& folder) {
    std::error_code failed;
    const std::filesystem::path path(folder);
    if (folder.empty() || path.is_absolute()) {
        return folder;
    }
    const std::filesystem::path current = std::filesystem::current_path(failed);
    return failed ? folder : (current / path).string();
}

}  // namespace

int Program::GameFolder(const Arguments& args) {
    if (args.positional.empty()) {
        std::string folder;
        if (!ReadStoredFolder(folder)) {
            return kExitFailed;
        }
        if (folder.empty()) {
            Err(std::string(kProgram) + ": " + host::kNoGameFolderKnown + "\n");
            return kExitFailed;
        }
        Out(core::DecodeForDisplay(folder) + "\n");
        return kExitOk;
    }
    // The folder is stored as an absolute path, so that a later command run from another folder
    // finds the same game.
    const std::string folder = AbsoluteFolder(args.positional[0]);
    if (!core::HoldsGame(m_files, folder)) {
        m_dialogs.MsgBox(core::kGameNotInFolderMessage, host::MsgButtons::OK, host::kAppTitle);
        return kExitFailed;
    }
    if (const std::int32_t code = host::SaveInstallPath(Store(), folder); code != 0) {
        Err(std::string(kProgram) + ": the game folder could not be stored: " +
            m_store->Describe(code) + " (error " + std::to_string(code) + ")\n");
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(folder) + "\n");
    return kExitOk;
}

}  // namespace app
