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

// The program and arguments that open `file` by the entry's Exec line. The line is split at blanks
// outside double quotes (inside them a backslash escapes `"`, "`", "$" and "\"), and "%%" is a "%"
// wherever it stands. Then the field codes are replaced: %f %F %u or %U as a word of its own
// becomes `file`, exactly one argument (a local file needs no URL), and %f or %u within a word is
// replaced there; %i alone becomes "--icon" and the icon when the entry names one; %c becomes the
// name and %k `entryPath`; the retired %d %D %n %N %v %m come to nothing, and a word of codes only
// that comes to nothing is dropped. An Exec line without a file code gets `file` as its last
// argument, so that the file reaches the application all the same. The file goes in after the
// line is split: nothing in it is read as a code, a quote or a word break.
// Empty, the entry starting nothing, when the line names no program, leaves a quote open or ends
// in "%", or holds a field code the format does not know, any field code in the program word or
// in a word with quotes (whose reading the format leaves open: a shell given such a word would
// read the file's name as its own text), %F %U or %i within a word, or more than one file code.
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      const std::string& entryPath,
                                                      const std::string& file);

// The places where a desktop file id ("vendor-player.desktop") may lie below an "applications"
// folder: the id as it is first, then each reading of its dashes as subfolders
// ("vendor/player.desktop"), fewer subfolders first. Empty for an id that is no plain file name
// ending in ".desktop".
std::vector<std::string> DesktopFileCandidates(const std::string& desktopId);

}  // namespace host
