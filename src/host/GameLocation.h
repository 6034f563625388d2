#pragma once

#include <functional>
#include <string>

#include "host/SettingsStore.h"

namespace host {

// Where the game keeps its folder in the settings store: the machine's entry, which the game's
// installer writes, and the user's own entry, which keeps a folder the machine's entry refused.
inline constexpr const char* kInstallLocation = "HKLM";
inline constexpr const char* kUserInstallLocation = "HKCU";
inline constexpr const char* kInstallKey = "Software\\Norvane\\GRVX3PC";
inline constexpr const char* kInstallValueName = "InstallPath";

// The game folder kept in the settings store, or empty text when none is stored or it cannot be
// read; the machine's entry wins, and the user's is read only when the machine's gives no folder.
// Every way a read can fail counts as nothing stored, and so does a text with a NUL byte.
std::string ReadInstallPath(SettingsStore& store);

// The same read, answering the store's code: 0 with the folder, 2 when none is stored (the key or
// the value is missing in both entries), another code when the store itself failed; `folder` is
// then empty. A failure of the machine's entry is answered as it is, without the user's entry.
std::int32_t ReadInstallPath(SettingsStore& store, std::string& folder);

// A game folder that was found, and where, in words: "stored" for the settings store's own entry,
// else what holds it ("Wine prefix ~/.wine", "Steam library ~/.steam/steam, app 4100").
struct FoundGameFolder {
    std::string Folder;
    std::string Source;

    bool operator==(const FoundGameFolder&) const = default;
};

// Whether `folder` holds the game, as the caller's file system sees it.
using GameFolderTest = std::function<bool(const std::string& folder)>;

// True when a value that the tool's own store lacks and another store holds (a Wine prefix's
// registry) may serve for key `key` and value `valueName`: the game's entry only when its folder
// holds the game, so that a prefix with a stale entry gives way to the next; anything else
// always. Without a test every value serves.
bool ServesFromElsewhere(const GameFolderTest& holdsGame, const std::string& key,
                         const std::string& valueName, const std::string& value);

// Stores the game folder in the machine's entry or, when that is refused, in the user's; answers
// 0 when either took it, else the machine's entry's code.
std::int32_t SaveInstallPath(SettingsStore& store, const std::string& gameFolder);

}  // namespace host
