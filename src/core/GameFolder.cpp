#include "core/GameFolder.h"

#include "core/Catalogue.h"

namespace core {

std::string GameExecutable(const std::string& gameFolder) {
    return JoinPath(gameFolder, kGameExecutableName);
}

bool HoldsGame(host::FileSystem& files, const std::string& gameFolder) {
    // An empty folder is refused first, since joining would give a path starting at the root.
    return !gameFolder.empty() && files.FileExists(GameExecutable(gameFolder));
}

void StartGame(host::FileSystem& files, host::ProgramStarter& starter,
               const std::string& gameFolder) {
    const std::string game = files.PathOnDisk(GameExecutable(gameFolder));
    // The program is one of the tool's own paths, quoted so that its blanks stay inside it.
    // It runs in its folder, as the disk spells it, where it finds its own files.
    starter.Start("\"" + game + "\"", host::kNormalFocus, {game}, files.PathOnDisk(gameFolder));
}

}  // namespace core
