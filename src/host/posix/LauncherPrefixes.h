#pragma once

#include <string>
#include <vector>

#include "host/posix/PrefixDiscovery.h"
#include "host/posix/SteamFiles.h"

// Each launcher's search for the prefixes it keeps, in a file of its own; FindWinePrefixes puts
// the searches in their order. Private to the Linux back ends.
namespace host::wine {

// The Flatpak apps of Steam and Bottles.
inline constexpr const char* kFlatpakSteam = "com.valvesoftware.Steam";
inline constexpr const char* kFlatpakBottles = "com.usebottles.bottles";

// The folder below `home` in which the Flatpak app `app` keeps its data.
inline std::string FlatpakAppFolder(const std::string& home, const char* app) {
    return home + "/.var/app/" + app;
}

// The folders below `home` in which Bottles keeps its data: the package's and the Flatpak's.
inline std::vector<std::string> BottlesDataFolders(const std::string& home) {
    return {home + "/.local/share/bottles",
            FlatpakAppFolder(home, kFlatpakBottles) + "/data/bottles"};
}

// The prefix that Steam keeps for the app `appId` of its library `library`.
inline std::string SteamAppPrefix(const std::string& library, const std::string& appId) {
    return library + "/steamapps/compatdata/" + appId + "/pfx";
}

// The Steam libraries, each once: the folders of the installs of ~/.steam/steam,
// ~/.local/share/Steam and Flatpak Steam's (.local/share/Steam and data/Steam below
// ~/.var/app/com.valvesoftware.Steam), and the further libraries each install's
// libraryfolders.vdf names.
std::vector<std::string> SteamLibraries(const std::string& home);

// The most app manifests read from one library: far more games than anyone installs.
constexpr std::size_t kMaxSteamApps = 4096;

// The apps installed in the Steam library `library`, as its `steamapps/appmanifest_*.acf` files
// tell (ParseAppManifest), in the order of the files' names, at most kMaxSteamApps of them. A
// manifest that is no ordinary file, holds more than kAppManifestLimit bytes or tells no app is
// passed over.
std::vector<SteamAppManifest> SteamAppsIn(const std::string& library);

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
// `wine:`), and the game's slug (LutrisSlug).
void AddLutrisPrefixes(const std::string& home, std::vector<WinePrefix>& found);

// The slug by which Lutris starts the game of the game file `path` whose text is `text`: its
// top-level `game_slug`, else `slug`, else the file's name without ".yml" and without the
// "-<seconds>" that Lutris adds when it writes the file (`gravix-3-1700000000.yml`).
std::string LutrisSlug(const std::string& path, const std::string& text);

// A Heroic game's prefix (`winePrefix`) and build (`wineVersion`'s `bin`: a wine program, or
// the `proton` script of a Proton build), then the prefixes in ~/Games/Heroic/Prefixes.
void AddHeroicPrefixes(const std::string& home, std::vector<WinePrefix>& found);

// The bottle in the folder `folderName` of the Bottles data folder `data`'s `bottles`, with the
// runner its `bottle.yml` names (`Runner: soda-7.0`) and the name it gives (`Name:`), else its
// folder's name.
WinePrefix BottleAt(const std::string& data, const std::string& folderName);

// Each bottle of Bottles's own data folder and of Flatpak Bottles's, as BottleAt tells of it.
void AddBottles(const std::string& home, std::vector<WinePrefix>& found);

}  // namespace host::wine
