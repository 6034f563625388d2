// Steam's prefixes: one per game, `steamapps/compatdata/ID/pfx`, in each of Steam's libraries, run
// with the Proton build Steam last chose for the game.
#include <algorithm>
#include <string>
#include <vector>

#include "LauncherPrefixes.h"
#include "host/AsciiCase.h"
#include "host/posix/PrefixFiles.h"

namespace host::wine {

namespace {

// The quoted strings and braces of a Valve data file, with their escapes read.
std::vector<std::string> VdfTokens(const std::string& text) {
    std::vector<std::string> tokens;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '{' || c == '}') {
            tokens.emplace_back(1, c);
        } else if (c == '"') {
            std::string token;
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\' && at + 1 < text.size()) {
                    ++at;
                }
                token.push_back(text[at]);
            }
            // A token is never a brace: quoted braces get a mark that no path begins with.
            tokens.push_back(token == "{" || token == "}" ? "\x01" + token : token);
        }
    }
    return tokens;
}

// The library folders that a `libraryfolders.vdf` names: a "path" in each numbered entry, or in
// the older form the numbered entry's text itself.
std::vector<std::string> LibraryFolders(const std::string& text) {
    std::vector<std::string> folders;
    const std::vector<std::string> tokens = VdfTokens(text);
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const std::string& key = tokens[i];
        const std::string& value = tokens[i + 1];
        if (key == "{" || key == "}" || value == "{" || value == "}") {
            continue;
        }
        const bool numbered =
            !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
        if ((EqualsIgnoringAsciiCase(key, "path") || numbered) && value.starts_with("/")) {
            folders.push_back(value);
            ++i;
        }
    }
    return folders;
}

// The Steam libraries, each once: the installs' own folders and the further libraries each
// install's libraryfolders.vdf names.
std::vector<std::string> SteamLibraries(const std::string& home) {
    const std::string roots[] = {
        home + "/.steam/steam",
        home + "/.local/share/Steam",
        home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
        home + "/.var/app/com.valvesoftware.Steam/data/Steam",
    };
    std::vector<std::string> libraries;
    for (const std::string& root : roots) {
        if (!IsFolder(root + "/steamapps")) {
            continue;
        }
        libraries.push_back(root);
        if (const auto vdf =
                ReadOrdinaryFile(root + "/steamapps/libraryfolders.vdf", kLauncherFileLimit)) {
            for (const std::string& library : LibraryFolders(*vdf)) {
                libraries.push_back(library);
            }
        }
    }
    return libraries;
}

}  // namespace

std::string ProtonWine(const std::string& protonFolder) {
    for (const char* layout : {"/files/bin/wine", "/dist/bin/wine"}) {
        if (IsExecutable(protonFolder + layout)) {
            return protonFolder + layout;
        }
    }
    return {};
}

std::string SteamPrefixWine(const std::string& compatFolder) {
    for (const std::string& line : LinesOf(compatFolder + "/config_info", kConfigInfoLimit)) {
        for (const char* part : {"/files/", "/dist/"}) {
            const std::size_t at = line.find(part);
            if (line.starts_with("/") && at != std::string::npos) {
                if (std::string wine = ProtonWine(line.substr(0, at)); !wine.empty()) {
                    return wine;
                }
            }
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
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& id : ids) {
            found.push_back({compat + "/" + id + "/pfx", id, SteamPrefixWine(compat + "/" + id)});
        }
    }
}

}  // namespace host::wine
