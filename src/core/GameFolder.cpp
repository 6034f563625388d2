/*
 * Recognises a game folder by the executable inside it.
 */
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

}  // namespace core
