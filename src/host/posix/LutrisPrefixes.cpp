// Lutris's prefixes: each game file of Lutris's names its game's prefix and wine build.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/LauncherYaml.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

namespace {

// The fewest digits of the seconds Lutris adds to a game file's name: a shorter number is part of
// the slug itself ("gravix-3.yml").
constexpr std::size_t kSecondsDigits = 9;

}  // namespace

std::string LutrisSlug(const std::string& path, const std::string& text) {
    for (const char* key : {"game_slug", "slug"}) {
        if (std::optional<std::string> slug = YamlScalarOf(text, "", key); slug && !slug->empty()) {
            return *slug;
        }
    }
    std::string name = path.substr(path.rfind('/') + 1);
    name.resize(name.size() - std::string_view(".yml").size());
    const std::size_t dash = name.rfind('-');
    if (dash != std::string::npos && dash > 0 && name.size() - dash > kSecondsDigits &&
        name.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
        name.resize(dash);
    }
    return name;
}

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
            found.push_back({FromHome(*prefix, home), "", IsExecutable(wine) ? wine : "",
                             PrefixKeeper::Lutris, LutrisSlug(file, *text)});
        }
    }
}

}  // namespace host::wine
