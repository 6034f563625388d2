// Steam's prefixes: one per game, `steamapps/compatdata/ID/pfx`, in each of Steam's libraries, run
// with the Proton build Steam last chose for the game.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/posix/PrefixFiles.h"
#include "host/posix/SteamFiles.h"

namespace host::wine {

// Roots are tried in this order, and one without a steamapps folder is passed over along with its
// list. Libraries are compared as text, without resolving links, and those the list names are not
// checked for existence here.
std::vector<std::string> SteamLibraries(const std::string& home) {
    const std::string roots[] = {
        home + "/.steam/steam",
        home + "/.local/share/Steam",
        FlatpakAppFolder(home, kFlatpakSteam) + "/.local/share/Steam",
        FlatpakAppFolder(home, kFlatpakSteam) + "/data/Steam",
    };
    std::vector<std::string> libraries;
    for (const std::string& root : roots) {
        if (!IsFolder(root + "/steamapps")) {
            continue;
        }
        // The root goes in ahead of the list, so it counts as a library even when its file yields
        // nothing.
        std::vector<std::string> named = {root};
        if (const auto vdf =
                ReadOrdinaryFile(root + "/steamapps/libraryfolders.vdf", kLauncherFileLimit)) {
            const std::vector<std::string> further = SteamLibraryFolders(*vdf);
            named.insert(named.end(), further.begin(), further.end());
        }
        for (std::string& library : named) {
            if (std::find(libraries.begin(), libraries.end(), library) == libraries.end()) {
                libraries.push_back(std::move(library));
            }
        }
    }
    return libraries;
}

std::vector<SteamAppManifest> SteamAppsIn(const std::string& library) {
    std::vector<SteamAppManifest> apps;
    for (const std::string& file : FilesIn(library + "/steamapps", ".acf")) {
        // The limit counts manifests that parsed, not files looked at.
        if (apps.size() == kMaxSteamApps) {
            break;
        }
        // If the name has no slash, rfind answers npos, and adding 1 wraps to 0, so the whole name
        // is tested.
        if (!std::string_view(file).substr(file.rfind('/') + 1).starts_with("appmanifest_")) {
            continue;
        }
        const std::optional<std::string> text = ReadOrdinaryFile(file, kAppManifestLimit);
        // A manifest that cannot be read or parsed is skipped, and the rest are still listed.
        if (const auto manifest = text ? ParseAppManifest(*text) : std::nullopt) {
            apps.push_back(*manifest);
        }
    }
    return apps;
}

// Tries the files layout before dist, and answers an empty string when neither has an executable
// wine.
std::string ProtonWine(const std::string& protonFolder) {
    for (const char* layout : {"/files/bin/wine", "/dist/bin/wine"}) {
        if (IsExecutable(protonFolder + layout)) {
            return protonFolder + layout;
        }
    }
    return {};
}

std::string SteamPrefixWine(const std::string& compatFolder) {
    // Kept in a local because the folders below are views into it. An unread file becomes an empty
    // text, which names no folder, so the answer is empty as well.
    const std::string configInfo =
        ReadOrdinaryFile(compatFolder + "/config_info", kConfigInfoLimit).value_or("");
    // The first folder that really holds a wine program wins, which weeds out candidates cut at
    // the wrong "/files/" or "/dist/".
    for (const std::string_view folder : ProtonFoldersNamed(configInfo)) {
        if (std::string wine = ProtonWine(std::string(folder)); !wine.empty()) {
            return wine;
        }
    }
    return {};
}

void AddSteamPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& library : SteamLibraries(home)) {
        const std::string compat = library + "/steamapps/compatdata";
        std::vector<std::string> ids;
        for (const std::string& name : FoldersIn(compat)) {
            if (name.find_first_not_of("0123456789") == std::string::npos) {
                ids.push_back(name);
            }
        }
        // By app id as a number: the shorter digit string is the smaller one.
        std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
            // As plain text 100 would sort before 99; by length 99 comes first, and 200 precedes
            // 300 by its digits.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        // The order holds within one library only. A prefix whose Wine was not found is still
        // added, with an empty program.
        for (const std::string& id : ids) {
            found.push_back({compat + "/" + id + "/pfx", id, SteamPrefixWine(compat + "/" + id),
                             PrefixKeeper::Steam});
        }
    }
}

}  // namespace host::wine
