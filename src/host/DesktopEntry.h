#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// What the tool reads of a desktop entry (a ".desktop" file): the values of its
// "[Desktop Entry]" group that start an application on a file, their escapes (\s \n \t \r \\)
// undone. Localised forms such as "Name[de]" and every other group are passed over.
struct DesktopEntry {
    std::string Exec;
    std::string Name;
    std::string Icon;
    bool Hidden = false;  // "Hidden=true": the entry counts as deleted
};

DesktopEntry ParseDesktopEntry(const std::string& text);

// The program and arguments that open `file` by the entry's Exec line: the line split at blanks
// outside double quotes (inside them a backslash escapes `"`, "`", "$" and "\"), then each field
// code replaced: %f %F %u %U by `file`, always as one argument (a local file needs no URL),
// %i by "--icon" and the icon when standing alone and the entry names one, %c by the name, %k by
// `entryPath`, %% by "%"; the retired %d %D %n %N %v %m are dropped. A word that was only a field
// code and comes to nothing is dropped whole. An Exec line without any file code gets `file` as
// its last argument, so that the file reaches the application all the same. Empty when the line
// names no program, leaves a quote open or holds a field code the format does not know.
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      const std::string& entryPath,
                                                      const std::string& file);

// The places where a desktop file id ("vendor-player.desktop") may lie below an "applications"
// folder: the id as it is first, then each reading of its dashes as subfolders
// ("vendor/player.desktop"), fewer subfolders first. Empty for an id that is no plain file name
// ending in ".desktop".
std::vector<std::string> DesktopFileCandidates(const std::string& desktopId);

}  // namespace host
