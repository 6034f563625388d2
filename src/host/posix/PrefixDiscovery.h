#pragma once

#include <string>
#include <vector>

namespace host {

// A Wine prefix of the user's: a folder with Wine's registry files (`system.reg`) and its drive
// links (`dosdevices`), in which Windows programs run.
struct WinePrefix {
    std::string Folder;      // the prefix's Linux path; empty for none
    std::string SteamAppId;  // the game's Steam app id, for a prefix Steam keeps for that game
    std::string Wine;        // the wine program of the build the prefix's launcher names, or ""

    bool operator==(const WinePrefix&) const = default;
};

// Where the prefixes are looked for, in this order, the first place naming a folder winning:
//  1. $WINEPREFIX;
//  2. ~/.wine;
//  3. Steam's prefixes, `steamapps/compatdata/ID/pfx`, in each Steam library: the libraries of
//     ~/.steam/steam, ~/.local/share/Steam and Flatpak Steam's
//     ~/.var/app/com.valvesoftware.Steam/.local/share/Steam (and its data/Steam), each with the
//     further libraries its `steamapps/libraryfolders.vdf` names;
//  4. Lutris's prefixes, as its game files in ~/.config/lutris/games and
//     ~/.local/share/lutris/games name them;
//  5. Heroic's, as its GamesConfig files name them (also Flatpak Heroic's), and
//     ~/Games/Heroic/Prefixes/*;
//  6. ~/Games/*;
//  7. Bottles's bottles, ~/.local/share/bottles/bottles/* and Flatpak Bottles's
//     ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*.
// Within a place, prefixes come in the order of their folders' names (Steam's by app id). Only a
// folder that holds `system.reg` counts; a folder reached twice, by links, counts once. Of the
// launchers' files only ordinary ones are read, each up to the limit of its kind
// (host/posix/PrefixFiles.h); any other is passed over as if it were not there.
std::vector<WinePrefix> FindWinePrefixes(const std::string& home,
                                         const std::string& winePrefixVariable);

// The prefix at `folder` as its place tells of it: a prefix of Steam's, at
// `steamapps/compatdata/ID/pfx` in any library, has its game's app id and the wine of the Proton
// build Steam last ran it with (named in `config_info` beside it).
WinePrefix PrefixAt(const std::string& folder);

}  // namespace host
