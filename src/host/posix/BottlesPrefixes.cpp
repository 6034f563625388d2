// Bottles's prefixes: each bottle, in Bottles's own data folder or in Flatpak Bottles's, with the
// runner its bottle.yml names.
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

void AddBottles(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& data :
         {home + "/.local/share/bottles", home + "/.var/app/com.usebottles.bottles/data/bottles"}) {
        const std::string bottles = data + "/bottles";
        for (const std::string& name : FoldersIn(bottles)) {
            WinePrefix prefix{bottles + "/" + name, "", ""};
            if (const auto text =
                    ReadOrdinaryFile(prefix.Folder + "/bottle.yml", kLauncherFileLimit)) {
                std::size_t at = text->starts_with("Runner:") ? 0 : text->find("\nRunner:");
                if (at != std::string::npos) {
                    at = text->find(':', at) + 1;
                    const std::size_t end = text->find('\n', at);
                    const std::string runner = YamlScalar(text->substr(at, end - at));
                    const std::string wine = data + "/runners/" + runner + "/bin/wine";
                    prefix.Wine = !runner.empty() && IsExecutable(wine) ? wine : std::string();
                }
            }
            found.push_back(prefix);
        }
    }
}

}  // namespace host::wine
