#pragma once

#include <string>

#include "host/FileSystem.h"
#include "host/ProgramStarter.h"

namespace core {

// The game's executable, which marks a folder as the game's own.
inline constexpr const char* kGameExecutableName = "vantor3.exe";

// Told when a game folder does not hold the game's executable.
inline constexpr const char* kGameNotInFolderMessage = "Gravix 3 was not found in this path.";

// The game's executable in a game folder, joined by JoinPath.
std::string GameExecutable(const std::string& gameFolder);

// True when `gameFolder` is not empty and holds the game's executable as a file that can be read.
bool HoldsGame(host::FileSystem& files, const std::string& gameFolder);

// Starts the game of `gameFolder`, as "Launch the Game" and the command-line program's launch do:
// its executable, as the disk spells its name, in its own folder, where it finds its files; the
// starter starts it the way the platform runs the game (on Linux, through the launcher that keeps
// the folder). Returns once it runs; throws host::StartError, with the reason, when it cannot.
void StartGame(host::FileSystem& files, host::ProgramStarter& starter,
               const std::string& gameFolder);

}  // namespace core
