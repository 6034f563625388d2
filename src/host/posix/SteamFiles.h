#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of the files in which Steam keeps its libraries and the Proton build of each game's
// prefix. Nothing here reads a file.
namespace host::wine {

// The most libraries taken from one libraryfolders.vdf: more than anyone keeps, as each costs a
// listing of its folder.
constexpr std::size_t kMaxSteamLibraries = 64;

// The library folders that the text of a `libraryfolders.vdf` names, in their order, each once and
// at most kMaxSteamLibraries of them: the "path" of each numbered entry of the file's block, or in
// the older form the numbered entry's own text. Only absolute paths count. The file is a Valve
// data file: quoted or bare texts, "\" escaping the character after it, blocks in braces, `//`
// comments and conditions such as `[$LINUX]`.
std::vector<std::string> SteamLibraryFolders(std::string_view vdf);

// The folders that may be the Proton build that the text of a `config_info` names, as views into
// the text: for each line that is an absolute path, in the order of the lines, what stands before
// each "/files/" or "/dist/" in it, the longest first. Steam names files below the build's `files`
// (older builds: `dist`) folder, and a folder above the build may bear either name too.
std::vector<std::string_view> ProtonFoldersNamed(std::string_view configInfo);

// What an app's `appmanifest_<id>.acf` tells of its install: the app id and the folder below the
// library's `steamapps/common` that holds the app's files.
struct SteamAppManifest {
    std::string AppId;
    std::string InstallDir;
};

// The "appid" and "installdir" of the text of an `appmanifest_*.acf`, the top-level entries of
// its "AppState" block (its keys in any case). Nothing when either is missing, the app id is not a
// number, or the folder is no single name (empty, ".", "..", or with a "/" in it), since it is
// joined to the library's folder.
std::optional<SteamAppManifest> ParseAppManifest(std::string_view acf);

}  // namespace host::wine
