// The command that starts the game, as the editor's "Launch the Game" does.
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Program.h"
#include "core/GameFolder.h"
#include "host/StartError.h"

namespace app {

int Program::Launch(const Arguments& args) {
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    // The prefixes the game was found in tell the starter where it runs and what starts it.
    Store();
    const std::unique_ptr<host::ProgramStarter> starter = host::MakeNativeStarter(*m_store);
    try {
        core::StartGame(m_files, *starter, *folder);
    } catch (const host::StartError& failure) {
        m_dialogs.MsgBox(failure.what(), host::MsgButtons::OK, host::kAppTitle);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace app
