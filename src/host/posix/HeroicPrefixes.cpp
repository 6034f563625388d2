// Heroic's prefixes: each game's GamesConfig file names its prefix and wine build, and Heroic's
// own prefixes lie in ~/Games/Heroic/Prefixes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

namespace {

// The text of a JSON string that starts just after its opening quote.
std::string JsonString(const std::string& text, std::size_t at) {
    std::string value;
    for (; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) {
            ++at;
            const char e = text[at];
            value.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
            continue;
        }
        value.push_back(text[at]);
    }
    return value;
}

// The string value of the first `"name": "..."` at or after `from`; nothing when there is none.
std::optional<std::string> JsonField(const std::string& text, const std::string& name,
                                     std::size_t from = 0) {
    const std::string quoted = "\"" + name + "\"";
    for (std::size_t at = text.find(quoted, from); at != std::string::npos;
         at = text.find(quoted, at + 1)) {
        std::size_t value = text.find_first_not_of(" \t\r\n", at + quoted.size());
        if (value == std::string::npos || text[value] != ':') {
            continue;
        }
        value = text.find_first_not_of(" \t\r\n", value + 1);
        if (value != std::string::npos && text[value] == '"') {
            return JsonString(text, value + 1);
        }
    }
    return std::nullopt;
}

}  // namespace

void AddHeroicPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/heroic/GamesConfig",
          home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
        for (const std::string& file : FilesIn(folder, ".json")) {
            const std::optional<std::string> text = ReadOrdinaryFile(file, kLauncherFileLimit);
            const std::optional<std::string> folderName =
                text ? JsonField(*text, "winePrefix") : std::nullopt;
            if (!folderName || folderName->empty()) {
                continue;
            }
            WinePrefix prefix{FromHome(*folderName, home), "", ""};
            const std::size_t version = text->find("\"wineVersion\"");
            if (version != std::string::npos) {
                if (const auto bin = JsonField(*text, "bin", version)) {
                    const std::string type = JsonField(*text, "type", version).value_or("");
                    prefix.Wine =
                        type == "proton"
                            ? ProtonWine(std::filesystem::path(*bin).parent_path().string())
                            : (IsExecutable(*bin) ? *bin : std::string());
                }
            }
            found.push_back(prefix);
        }
    }
    const std::string heroic = home + "/Games/Heroic/Prefixes";
    for (const std::string& name : FoldersIn(heroic)) {
        found.push_back({heroic + "/" + name, "", ""});
    }
}

}  // namespace host::wine
