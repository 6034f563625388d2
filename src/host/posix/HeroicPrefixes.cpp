// Heroic's prefixes: each game's GamesConfig file names its prefix and wine build, and Heroic's
// own prefixes lie in ~/Games/Heroic/Prefixes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/HeroicGameConfig.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

void AddHeroicPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/heroic/GamesConfig",
          home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
        for (const std::string& file : FilesIn(folder, ".json")) {
            const std::optional<std::string> text = ReadOrdinaryFile(file, kLauncherFileLimit);
            const std::optional<HeroicGameWine> game =
                text ? HeroicGameWineOf(*text) : std::nullopt;
            if (!game) {
                continue;
            }
            std::string wine;
            if (game->Type == "proton") {
                wine = ProtonWine(std::filesystem::path(game->Bin).parent_path().string());
            } else if (IsExecutable(game->Bin)) {
                wine = game->Bin;
            }
            found.push_back({FromHome(game->Prefix, home), "", wine, PrefixKeeper::Heroic});
        }
    }
    const std::string heroic = home + "/Games/Heroic/Prefixes";
    for (const std::string& name : FoldersIn(heroic)) {
        found.push_back({heroic + "/" + name, "", "", PrefixKeeper::Heroic});
    }
}

}  // namespace host::wine
