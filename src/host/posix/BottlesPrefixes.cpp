// Bottles's prefixes: each bottle, in Bottles's own data folder or in Flatpak Bottles's, with the
// runner its bottle.yml names.
#include <optional>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/LauncherYaml.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

WinePrefix BottleAt(const std::string& data, const std::string& folderName) {
    WinePrefix prefix{data + "/bottles/" + folderName, "", "", PrefixKeeper::Bottles, folderName};
    const std::optional<std::string> text =
        ReadOrdinaryFile(prefix.Folder + "/bottle.yml", kLauncherFileLimit);
    if (!text) {
        return prefix;
    }
    const std::optional<std::string> runner = YamlScalarOf(*text, "", "Runner");
    if (runner && !runner->empty()) {
        const std::string wine = data + "/runners/" + *runner + "/bin/wine";
        prefix.Wine = IsExecutable(wine) ? wine : std::string();
    }
    // Bottles knows a bottle by the name its file gives it.
    if (const std::optional<std::string> name = YamlScalarOf(*text, "", "Name");
        name && !name->empty()) {
        prefix.KeeperName = *name;
    }
    return prefix;
}

void AddBottles(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& data : BottlesDataFolders(home)) {
        for (const std::string& name : FoldersIn(data + "/bottles")) {
            found.push_back(BottleAt(data, name));
        }
    }
}

}  // namespace host::wine
