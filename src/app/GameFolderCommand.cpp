// The command that shows the game folder kept in the settings store or found, and where it was
// found, or checks and stores another.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Commands.h"
#include "app/Json.h"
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

std::string FoundJson(const host::FoundGameFolder& found) {
    return "\"folder\": " + JsonBytes(found.Folder) + ", \"source\": " + JsonBytes(found.Source);
}

// The folder in use, where it came from and, after it, every other install found: the folder
// alone on standard output, as scripts read it, the rest on standard error for the person who
// runs it; or all of it as one JSON object.
void PrintFound(const std::vector<host::FoundGameFolder>& found, bool json) {
    if (json) {
        std::string installs;
        for (const host::FoundGameFolder& install : found) {
            installs +=
                std::string(installs.empty() ? "" : ",\n  ") + "{" + FoundJson(install) + "}";
        }
        Out("{" + FoundJson(found.front()) + ",\n \"installs\": [\n  " + installs + "\n ]}\n");
        return;
    }
    Out(core::DecodeForDisplay(found.front().Folder) + "\n");
    std::string notes = "from: " + core::DecodeForDisplay(found.front().Source) + "\n";
    for (std::size_t i = 1; i < found.size(); ++i) {
        notes += "also: " + core::DecodeForDisplay(found[i].Folder) + " (" +
                 core::DecodeForDisplay(found[i].Source) + ")\n";
    }
    Err(notes);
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
        // The folder the store gives leads the list, as the one every command uses.
        std::vector<host::FoundGameFolder> found = m_store->FoundGameFolders();
        const auto used = std::find_if(
            found.begin(), found.end(),
            [&folder](const host::FoundGameFolder& install) { return install.Folder == folder; });
        host::FoundGameFolder first =
            used != found.end() ? *used : host::FoundGameFolder{folder, "stored"};
        if (used != found.end()) {
            found.erase(used);
        }
        found.insert(found.begin(), std::move(first));
        PrintFound(found, args.json);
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
    if (args.json) {
        Out("{" + FoundJson({folder, "stored"}) + "}\n");
    } else {
        Out(core::DecodeForDisplay(folder) + "\n");
    }
    return kExitOk;
}

}  // namespace app
