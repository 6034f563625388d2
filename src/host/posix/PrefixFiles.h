#pragma once

#include <optional>
#include <string>
#include <vector>

// The small reads of the folders and files in which Wine and its launchers keep their prefixes.
// Private to the Linux back ends.
namespace host::wine {

// Whether `path` is a regular file, a folder, an executable regular file; a link counts as what it
// leads to.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool IsExecutable(const std::string& path);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path);

// The lines of a small text file, a launcher's or Steam's; none when it cannot be read.
std::vector<std::string> LinesOf(const std::string& path);

// The folders in `folder`, links to folders included, in byte order of their names.
std::vector<std::string> FoldersIn(const std::string& folder);

// The paths of the files in `folder` whose names end in `suffix`: a launcher's game files.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix);

// The path with its links resolved; `path` itself when it cannot be.
std::string Canonical(const std::string& path);

// A path from a launcher's file: "~" at its start is the home folder.
std::string FromHome(const std::string& path, const std::string& home);

// A YAML scalar as a launcher writes it: plain, or in single or double quotes.
std::string YamlScalar(std::string text);

}  // namespace host::wine
