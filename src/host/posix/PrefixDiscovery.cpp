/*
 * Turns the places a prefix may be in into one ordered list. Candidates are first gathered in
 * order of precedence, then one pass drops folders without a registry file and merges repeats into
 * the entry found first. Asking about a single folder takes another way: its path alone is matched
 * against the layouts of Steam and Bottles, without searching any place.
 */
#include "host/posix/PrefixDiscovery.h"

#include <filesystem>
#include <map>
#include <utility>

#include "LauncherPrefixes.h"
#include "host/posix/PrefixFiles.h"

namespace host {

std::vector<WinePrefix> FindWinePrefixes(const std::string& home,
                                         const std::string& winePrefixVariable) {
    std::vector<WinePrefix> candidates;
    if (!winePrefixVariable.empty()) {
        candidates.push_back({winePrefixVariable, "", ""});
    }
    if (!home.empty()) {
        candidates.push_back({home + "/.wine", "", ""});
        wine::AddSteamPrefixes(home, candidates);
        wine::AddLutrisPrefixes(home, candidates);
        wine::AddHeroicPrefixes(home, candidates);
        for (const std::string& name : wine::FoldersIn(home + "/Games")) {
            candidates.push_back({home + "/Games/" + name, "", ""});
        }
        wine::AddBottles(home, candidates);
    }
    std::vector<WinePrefix> prefixes;
    std::map<std::string, std::size_t> seen;  // each prefix's place in `prefixes`, by its path
    for (WinePrefix& candidate : candidates) {
        // "/p/pfx//" becomes "/p/pfx", while "/" alone is kept.
        while (candidate.Folder.size() > 1 && candidate.Folder.back() == '/') {
            candidate.Folder.pop_back();
        }
        if (!wine::IsFile(candidate.Folder + "/system.reg")) {
            continue;
        }
        // The index stored is the one the candidate gets if it is pushed below; for a known path
        // emplace changes nothing and `at` leads to the earlier entry.
        const auto [at, added] = seen.emplace(wine::Canonical(candidate.Folder), prefixes.size());
        if (added) {
            prefixes.push_back(std::move(candidate));
            continue;
        }
        // $WINEPREFIX may well name a launcher's prefix, which its launcher still starts.
        WinePrefix& kept = prefixes[at->second];
        // Keeper, name and app id move together, so that they always describe the same launcher.
        // If $WINEPREFIX names a Steam prefix, entry 0 keeps its place and folder and takes
        // Steam's id from the later candidate.
        if (kept.Keeper == PrefixKeeper::None && candidate.Keeper != PrefixKeeper::None) {
            kept.Keeper = candidate.Keeper;
            kept.KeeperName = std::move(candidate.KeeperName);
            kept.SteamAppId = std::move(candidate.SteamAppId);
        }
        if (kept.Wine.empty()) {
            kept.Wine = std::move(candidate.Wine);
        }
    }
    return prefixes;
}

// The folder must come without a trailing "/": with one, filename() is empty and a plain prefix is
// returned. For ".../compatdata/620/pfx", `compat` ends in "620", which is the id; a name with
// anything but digits is not taken for one.
WinePrefix PrefixAt(const std::string& folder) {
    const std::filesystem::path path(folder);
    const std::filesystem::path compat = path.parent_path();
    const std::string id = compat.filename().string();
    if (path.filename() == "pfx" && compat.parent_path().filename() == "compatdata" &&
        !id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
        return {folder, id, wine::SteamPrefixWine(compat.string()), PrefixKeeper::Steam};
    }
    if (path.parent_path().filename() == "bottles") {
        const std::string data = compat.parent_path().string();
        // With an empty home the folders serve as path endings, so a bottle is recognised below
        // whichever home holds it.
        for (const std::string& below : wine::BottlesDataFolders("")) {
            if (data.ends_with(below)) {
                return wine::BottleAt(data, path.filename().string());
            }
        }
    }
    return {folder, "", ""};
}

}  // namespace host
