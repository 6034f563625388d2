#pragma once

#include <optional>
#include <string>

#include "host/posix/PrefixDiscovery.h"
#include "host/posix/WinePrefixes.h"

namespace host {

// Where a game folder lives on Linux, as its path tells: the Steam library or the Wine prefix that
// holds it, and the program that keeps it there and starts it.
struct GameHome {
    // The prefix the game runs in, with its keeper; an empty Folder for none. A game of a Steam
    // library has its app's prefix, `steamapps/compatdata/ID/pfx`, even before Steam has made it.
    WinePrefix Prefix;
    // The Steam library that holds the game or its prefix, for a game of Steam's; else empty.
    std::string SteamLibrary;
};

// The Steam app whose files `gameFolder` lies in: for a folder at or below a library's
// `steamapps/common/DIR`, that library and the app id of its `steamapps/appmanifest_*.acf` whose
// installdir is DIR (in any case of ASCII letters, as the folder is found). Nothing elsewhere, or
// when no manifest names DIR.
struct SteamApp {
    std::string Library;
    std::string AppId;
};
std::optional<SteamApp> SteamAppHolding(const std::string& gameFolder);

// The home of `gameFolder`: the Steam app's (SteamAppHolding), else the prefix that `prefixes`
// knows for it (the one whose entry named it, else the one that holds it) or, without `prefixes`,
// the prefix that holds it, as its place tells of it (PrefixAt).
GameHome HomeOf(const std::string& gameFolder, WinePrefixes* prefixes);

// Whether the game's keeper is a Flatpak's: its files lie in that Flatpak's own home
// (~/.var/app/com.valvesoftware.Steam, ~/.var/app/com.usebottles.bottles).
bool IsFlatpakHome(const GameHome& home);

// Where a game was found, in words: "Steam library LIBRARY, app ID", "Lutris game SLUG (prefix
// PREFIX)", "Bottles bottle NAME (PREFIX)", "Heroic prefix PREFIX" or "Wine prefix PREFIX"; empty
// text for a folder in no prefix.
std::string HomeWords(const GameHome& home);

}  // namespace host
