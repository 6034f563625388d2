// Lutris's prefixes: each game file of Lutris's names its game's prefix and wine build.
#include <optional>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/LauncherYaml.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

void AddLutrisPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/lutris/games", home + "/.local/share/lutris/games"}) {
        for (const std::string& file : FilesIn(folder, ".yml")) {
            const std::optional<std::string> text = ReadOrdinaryFile(file, kLauncherFileLimit);
            const std::optional<std::string> prefix =
                text ? YamlScalarOf(*text, "game", "prefix") : std::nullopt;
            if (!prefix || prefix->empty()) {
                continue;
            }
            std::string wine;
            if (const auto version = YamlScalarOf(*text, "wine", "version");
                version && !version->empty()) {
                wine = home + "/.local/share/lutris/runners/wine/" + *version + "/bin/wine";
            }
            found.push_back({FromHome(*prefix, home), "", IsExecutable(wine) ? wine : ""});
        }
    }
}

}  // namespace host::wine
