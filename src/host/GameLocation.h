#pragma once

#include <string>

#include "host/SettingsStore.h"

namespace host {

// Where the game keeps its folder in the settings store.
inline constexpr const char* kInstallLocation = "HKLM";
inline constexpr const char* kInstallKey = "Software\\Norvane\\GRVX3PC";
inline constexpr const char* kInstallValueName = "InstallPath";

// The game folder kept in the settings store, or empty text when none is stored or it cannot be
// read; every way a read can fail counts as nothing stored, and so does a text with a NUL byte.
std::string ReadInstallPath(SettingsStore& store);

// The same read, answering the store's code: 0 with the folder, 2 when none is stored (the key or
// the value is missing), another code when the store itself failed; `folder` is then empty.
std::int32_t ReadInstallPath(SettingsStore& store, std::string& folder);

// Stores the game folder; answers the store's return code.
std::int32_t SaveInstallPath(SettingsStore& store, const std::string& gameFolder);

}  // namespace host
