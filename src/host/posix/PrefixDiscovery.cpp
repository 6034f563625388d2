#include "host/posix/PrefixDiscovery.h"

#include <filesystem>
#include <set>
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
    std::set<std::string> seen;
    for (WinePrefix& candidate : candidates) {
        while (candidate.Folder.size() > 1 && candidate.Folder.back() == '/') {
            candidate.Folder.pop_back();
        }
        if (!wine::IsFile(candidate.Folder + "/system.reg") ||
            !seen.insert(wine::Canonical(candidate.Folder)).second) {
            continue;
        }
        prefixes.push_back(std::move(candidate));
    }
    return prefixes;
}

WinePrefix PrefixAt(const std::string& folder) {
    const std::filesystem::path path(folder);
    const std::filesystem::path compat = path.parent_path();
    const std::string id = compat.filename().string();
    if (path.filename() == "pfx" && compat.parent_path().filename() == "compatdata" &&
        !id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
        return {folder, id, wine::SteamPrefixWine(compat.string())};
    }
    return {folder, "", ""};
}

}  // namespace host
