#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/ProgramStarter.h"
#include "host/posix/GameHome.h"
#include "host/posix/WinePrefixes.h"

namespace host {

// Starts programs on Linux from the Windows command lines the tool builds, never through a shell:
// nothing in a path can run a command. The line is split as Windows splits it (SplitCommandLine).
// A path the tool passes in `toolPaths` is a Linux path already: it stays whole and unchanged
// wherever it stands, the program included, a "\" in it too. Any other program word that holds
// no "/" is written the Windows way, as a player's line stored in the settings may be
// (`"C:\Players\play.exe" "%1"`), and is read with "\" between folders; a word with a "/" in it
// is a Linux path, whose "\" belong to names. An unquoted program path with blanks in it names,
// as on Windows, the shortest text up to a blank that is a file.
//
// - A name without "/" is searched for in the folders of the search path, as execvp does.
// - A Windows program (".exe", any case) that the kernel cannot run, because it has no execute
//   permission or starts with the "MZ" of a Windows executable, is started as
//   `wine PROGRAM ARGUMENTS...`; the tool's paths among its arguments then become the Windows
//   form of the same file, "Z:" and the absolute path with "\" between folders. It runs in the
//   Wine prefix of its working folder (of its own folder without one), WINEPREFIX naming it:
//   the prefix the game was found in, else the one that holds the folder (GameHome.h).
// - Started without arguments, such a program is started by the launcher that keeps its folder,
//   as that launcher starts its games, when the launcher is there to start it (each word one
//   argument, the program's path as it is):
//   - a Steam app's (a folder in a library's steamapps/common/DIR, or a prefix
//     steamapps/compatdata/ID/pfx): `flatpak run com.valvesoftware.Steam steam://rungameid/ID`
//     for a library in Flatpak Steam's home, or when flatpak is on the search path but steam is
//     not; `steam steam://rungameid/ID` when steam is; else `xdg-open steam://rungameid/ID`;
//   - a Lutris game's: `lutris lutris:rungame/SLUG`;
//   - a bottle's: `bottles-cli run -b BOTTLE -e PROGRAM`, or for Flatpak Bottles's bottle
//     `flatpak run --command=bottles-cli com.usebottles.bottles run -b BOTTLE -e PROGRAM`.
//   Otherwise (a Heroic or plain prefix, a launcher that is not there, or arguments given) the
//   wine of the Wine or Proton build that the prefix's launcher names runs it, else the search
//   path's; but in a prefix of Steam's only its Proton build's own wine, and without it the start
//   fails, saying what to install.
// - "notepad.exe" without a folder, when the search path has no such program, becomes one
//   `xdg-open FILE` per argument, so the desktop's own viewer shows each file.
// - Any other program gets its arguments as they stand, the tool's paths among them unchanged.
//
// The program runs in a session of its own with standard input from /dev/null and no descriptor
// of the tool beyond standard output and standard error, and it outlives the tool. Start returns
// as soon as the program runs; a thread of its own collects the program's exit, so none stays a
// zombie. The window style means nothing to a Linux program; it is accepted and ignored.
//
// A working folder is a Linux path, entered by the started program itself (wine with it) just
// before it executes; a program path relative to the tool's folder is made absolute first, so
// that it still names the same file. A folder that is missing, is no folder or cannot be
// searched fails the start before any program runs, the message naming the folder.
class PosixProgramStarter : public ProgramStarter {
public:
    // `searchPath` lists the folders searched for a program named without "/", separated by ":",
    // as the PATH variable does (main passes the process's PATH); an empty entry is the current
    // folder. `prefixes`, when given, tells the prefix of a game folder; without it the prefix is
    // the folder that holds the game's.
    explicit PosixProgramStarter(std::string searchPath, WinePrefixes* prefixes = nullptr);

    void Start(const std::string& CommandLine, int WindowStyle,
               const std::vector<std::string>& toolPaths = {},
               const std::string& workingFolder = {}) override;

private:
    // A launcher's start: the program file to run and its words, its name first.
    struct LauncherCommand {
        std::string path;
        std::vector<std::string> argv;
    };

    // The start of `program` by the launcher that keeps `home`, as the class's comment lists
    // them; nothing when no launcher keeps it or the launcher is not on the search path.
    std::optional<LauncherCommand> Launcher(const GameHome& home, const std::string& program) const;

    // The first file of that name in the search path's folders that is a regular file and, when
    // `executable`, has execute permission; "" when there is none.
    std::string Find(const std::string& name, bool executable) const;
    void StartThroughWine(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& toolPaths,
                          const std::string& workingFolder) const;
    void OpenEach(const std::string& program, const std::vector<std::string>& files,
                  const std::string& workingFolder) const;

    std::string m_searchPath;
    WinePrefixes* m_prefixes;
};

}  // namespace host
