#pragma once

#include <string>

#include "host/Registry.h"

namespace host {

// Where the game keeps its folder in the settings store.
inline constexpr const char* kInstallLocation = "HKLM";
inline constexpr const char* kInstallKey = "Software\\Norvane\\GRVX3PC";
inline constexpr const char* kInstallValueName = "InstallPath";

// Told when a game folder does not hold the game's executable.
inline constexpr const char* kGameNotInFolderMessage = "Gravix 3 was not found in this path.";

// The game folder kept in the settings store, or empty text when none is stored or it cannot be
// read; every way a read can fail counts as nothing stored.
std::string ReadInstallPath(Registry& store);

// Stores the game folder; answers the store's return code.
std::int32_t SaveInstallPath(Registry& store, const std::string& gameFolder);

// The game's executable in a game folder, by plain concatenation.
std::string GameExecutable(const std::string& gameFolder);

// The settings database below the user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config. The caller passes the two variables' values (null when unset);
// empty text when neither gives a folder.
std::string SettingsDatabasePath(const char* xdgConfigHome, const char* home);

}  // namespace host
