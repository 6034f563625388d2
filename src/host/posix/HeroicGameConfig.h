#pragma once

#include <optional>
#include <string>
#include <string_view>

// The JSON of Heroic's game files (GamesConfig/APP.json): the file's object holds one object per
// game, keyed by the game's name, with its settings. Nothing here reads a file.
namespace host::wine {

// What a game's settings name of its prefix and wine build.
struct HeroicGameWine {
    std::string Prefix;  // "winePrefix"
    std::string Bin;     // "bin" of "wineVersion": a wine program, or a Proton build's script
    std::string Type;    // "type" of "wineVersion": "wine", "proton" and the like

    bool operator==(const HeroicGameWine&) const = default;
};

// The first game's settings in the JSON text `json` that name a prefix: its "winePrefix" and the
// "bin" and "type" of its "wineVersion" object, escapes resolved ("" for one that is missing or
// is no string). Of several members of the same name the last wins, as in JSON's own reading.
// Nothing when no game names a prefix.
std::optional<HeroicGameWine> HeroicGameWineOf(std::string_view json);

}  // namespace host::wine
