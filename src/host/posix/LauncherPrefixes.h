#pragma once

#include <string>
#include <vector>

#include "host/posix/PrefixDiscovery.h"

// Each launcher's search for the prefixes it keeps, in a file of its own; FindWinePrefixes puts
// the searches in their order. Private to the Linux back ends.
namespace host::wine {

// Steam's prefixes, `steamapps/compatdata/ID/pfx` in each library, by app id, with the wine of
// the Proton build each was last run with.
void AddSteamPrefixes(const std::string& home, std::vector<WinePrefix>& found);

// The wine of the Proton build that Steam last ran a game's prefix with: `config_info`, beside
// `pfx`, names files of that build, below its `files` or `dist` folder. "" when none is named.
std::string SteamPrefixWine(const std::string& compatFolder);

// The wine program of a Proton build: its `files` (older builds: `dist`) folder's bin/wine; ""
// when it has none.
std::string ProtonWine(const std::string& protonFolder);

// A Lutris game file's prefix (`prefix:` below `game:`) and wine build (`version:` below
// `wine:`).
void AddLutrisPrefixes(const std::string& home, std::vector<WinePrefix>& found);

// A Heroic game's prefix (`winePrefix`) and build (`wineVersion`'s `bin`: a wine program, or
// the `proton` script of a Proton build), then the prefixes in ~/Games/Heroic/Prefixes.
void AddHeroicPrefixes(const std::string& home, std::vector<WinePrefix>& found);

// Each bottle, with the runner its `bottle.yml` names (`Runner: soda-7.0`).
void AddBottles(const std::string& home, std::vector<WinePrefix>& found);

}  // namespace host::wine
