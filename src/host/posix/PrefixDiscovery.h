#pragma once

#include <string>
#include <vector>

namespace host {

// The program that keeps a prefix and starts what runs in it; None for a prefix of Wine's own.
enum class PrefixKeeper { None, Steam, Lutris, Heroic, Bottles };

// A Wine prefix of the user's: a folder with Wine's registry files (`system.reg`) and its drive
// links (`dosdevices`), in which Windows programs run.
struct WinePrefix {
    std::string Folder;      // the prefix's Linux path; empty for none
    std::string SteamAppId;  // the game's Steam app id, for a prefix Steam keeps for that game
    std::string Wine;        // the wine program of the build the prefix's launcher names, or ""
    PrefixKeeper Keeper = PrefixKeeper::None;
    // The keeper's own name for what the prefix holds: a Lutris game's slug, a bottle's name.
    std::string KeeperName{};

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
// folder that holds `system.reg` counts; a folder reached twice, by links, counts once, at its
// first place, with what a later place knows of it (its keeper, its wine) where the first knows
// nothing. Of the
// launchers' files only ordinary ones are read, each up to the limit of its kind
// (host/posix/PrefixFiles.h); any other is passed over as if it were not there.
std::vector<WinePrefix> FindWinePrefixes(const std::string& home,
                                         const std::string& winePrefixVariable);

// The prefix at `folder` as its place tells of it: a prefix of Steam's, at
// `steamapps/compatdata/ID/pfx` in any library, has its game's app id and the wine of the Proton
// build Steam last ran it with (named in `config_info` beside it); a bottle, a folder of
// Bottles's `bottles` folder (its own or the Flatpak's), has its name and runner.
WinePrefix PrefixAt(const std::string& folder);

}  // namespace host
