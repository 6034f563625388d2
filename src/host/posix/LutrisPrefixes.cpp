// Lutris's prefixes: each game file of Lutris's names its game's prefix and wine build.
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/TrimBlanks.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

void AddLutrisPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/lutris/games", home + "/.local/share/lutris/games"}) {
        for (const std::string& file : FilesIn(folder, ".yml")) {
            std::string section;
            WinePrefix prefix;
            for (const std::string& line : LinesOf(file, kLauncherFileLimit)) {
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos || line.starts_with("#")) {
                    continue;
                }
                const std::string name = TrimBlanks(line.substr(0, colon));
                const std::string value = YamlScalar(line.substr(colon + 1));
                if (line.front() != ' ' && line.front() != '\t') {
                    section = name;
                } else if (section == "game" && name == "prefix") {
                    prefix.Folder = FromHome(value, home);
                } else if (section == "wine" && name == "version" && !value.empty()) {
                    const std::string wine =
                        home + "/.local/share/lutris/runners/wine/" + value + "/bin/wine";
                    prefix.Wine = IsExecutable(wine) ? wine : std::string();
                }
            }
            if (!prefix.Folder.empty()) {
                found.push_back(prefix);
            }
        }
    }
}

}  // namespace host::wine
