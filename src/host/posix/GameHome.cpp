/*
 * Works out from a game folder's path which Steam library or Wine prefix it belongs to, and puts
 * that in words. A folder in a Steam app's files is settled first; only when that finds nothing is
 * a prefix looked for, through the caller's known prefixes or by the path alone. The resulting
 * home then feeds the Flatpak test and the wording, which both choose by the prefix's keeper.
 */
#include "host/posix/GameHome.h"

#include <filesystem>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/AsciiCase.h"

namespace host {

namespace {

// The library of a Steam prefix `LIBRARY/steamapps/compatdata/ID/pfx`.
std::string LibraryOfPrefix(const std::string& prefixFolder) {
    // Four steps up drop `pfx`, the app id, `compatdata` and `steamapps`:
    // `/g/lib/steamapps/compatdata/42/pfx` gives `/g/lib`. A trailing slash would use up one step.
    return std::filesystem::path(prefixFolder)
        .parent_path()
        .parent_path()
        .parent_path()
        .parent_path()
        .string();
}

}  // namespace

std::optional<SteamApp> SteamAppHolding(const std::string& gameFolder) {
    std::error_code failed;
    // Normalised as text, so `..` is folded without following symbolic links.
    const std::filesystem::path folder =
        std::filesystem::absolute(gameFolder, failed).lexically_normal();
    if (failed) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::filesystem::path& name : folder.relative_path()) {
        // A path that ends in a slash yields an empty last name, which would otherwise pass for
        // DIR.
        if (!name.empty()) {
            names.push_back(name.string());
        }
    }
    // The innermost `steamapps/common/DIR`: a library may itself lie in another's folders.
    for (std::size_t at = names.size(); at-- > 0;) {
        // For `/mnt/g/steamapps/common/Foo/bin` this holds at 2, giving library `/mnt/g` and DIR
        // `Foo`. The size test comes first because it guards both later indexes.
        if (at + 2 >= names.size() || !EqualsIgnoringAsciiCase(names[at], "steamapps") ||
            !EqualsIgnoringAsciiCase(names[at + 1], "common")) {
            continue;
        }
        std::string library;
        for (std::size_t i = 0; i < at; ++i) {
            library += "/" + names[i];
        }
        const std::string& dir = names[at + 2];
        for (const wine::SteamAppManifest& app :
             wine::SteamAppsIn(library.empty() ? "/" : library)) {
            if (EqualsIgnoringAsciiCase(app.InstallDir, dir)) {
                return SteamApp{library.empty() ? "/" : library, app.AppId};
            }
        }
        // The innermost match decides: without a manifest for it, no outer library is tried.
        return std::nullopt;
    }
    return std::nullopt;
}

GameHome HomeOf(const std::string& gameFolder, WinePrefixes* prefixes) {
    if (const std::optional<SteamApp> app = SteamAppHolding(gameFolder)) {
        WinePrefix prefix = PrefixAt(wine::SteamAppPrefix(app->Library, app->AppId));
        return {std::move(prefix), app->Library};
    }
    GameHome home;
    if (prefixes != nullptr) {
        home.Prefix = prefixes->PrefixOf(gameFolder);
    } else if (const std::optional<std::string> holding = PrefixHolding(gameFolder)) {
        home.Prefix = PrefixAt(*holding);
    }
    // Reached for a game that lies inside a Steam prefix rather than under `steamapps/common`.
    if (home.Prefix.Keeper == PrefixKeeper::Steam) {
        home.SteamLibrary = LibraryOfPrefix(home.Prefix.Folder);
    }
    return home;
}

bool IsFlatpakHome(const GameHome& home) {
    switch (home.Prefix.Keeper) {
        case PrefixKeeper::Steam:
            // The slash added to both sides makes the last folder name match whole, even when the
            // library is that very folder.
            return (home.SteamLibrary + "/")
                       .find(wine::FlatpakAppFolder("", wine::kFlatpakSteam) + "/") !=
                   std::string::npos;
        case PrefixKeeper::Bottles:
            return home.Prefix.Folder.find(wine::FlatpakAppFolder("", wine::kFlatpakBottles) +
                                           "/") != std::string::npos;
        default:
            return false;
    }
}

std::string HomeWords(const GameHome& home) {
    const WinePrefix& prefix = home.Prefix;
    if (prefix.Folder.empty()) {
        return {};
    }
    switch (prefix.Keeper) {
        case PrefixKeeper::Steam:
            return "Steam library " + home.SteamLibrary + ", app " + prefix.SteamAppId;
        case PrefixKeeper::Lutris:
            return "Lutris game " + prefix.KeeperName + " (prefix " + prefix.Folder + ")";
        case PrefixKeeper::Bottles:
            return "Bottles bottle " + prefix.KeeperName + " (" + prefix.Folder + ")";
        case PrefixKeeper::Heroic:
            return "Heroic prefix " + prefix.Folder;
        case PrefixKeeper::None:
            break;
    }
    return "Wine prefix " + prefix.Folder;
}

}  // namespace host
