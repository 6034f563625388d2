// Bottles's prefixes: each bottle, in Bottles's own data folder or in Flatpak Bottles's, with the
// runner its bottle.yml names.
#include <optional>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/LauncherYaml.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

void AddBottles(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& data :
         {home + "/.local/share/bottles", home + "/.var/app/com.usebottles.bottles/data/bottles"}) {
        const std::string bottles = data + "/bottles";
        for (const std::string& name : FoldersIn(bottles)) {
            WinePrefix prefix{bottles + "/" + name, "", ""};
            const std::optional<std::string> text =
                ReadOrdinaryFile(prefix.Folder + "/bottle.yml", kLauncherFileLimit);
            const std::optional<std::string> runner =
                text ? YamlScalarOf(*text, "", "Runner") : std::nullopt;
            if (runner && !runner->empty()) {
                const std::string wine = data + "/runners/" + *runner + "/bin/wine";
                prefix.Wine = IsExecutable(wine) ? wine : std::string();
            }
            found.push_back(prefix);
        }
    }
}

}  // namespace host::wine
