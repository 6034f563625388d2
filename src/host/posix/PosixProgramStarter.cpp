#include "host/posix/PosixProgramStarter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "LauncherPrefixes.h"
#include "host/AsciiCase.h"
#include "host/FailureText.h"
#include "host/StartError.h"
#include "host/WindowsCommandLine.h"
#include "host/posix/ChildProcess.h"
#include "host/posix/GameHome.h"
#include "host/posix/NativePath.h"
#include "host/posix/PrefixDiscovery.h"
#include "host/posix/WinePrefixes.h"

namespace host {

namespace {

constexpr const char* kBlanks = " \t";
constexpr const char* kSteamNeeded =
    "; a game of Steam's library starts through Steam, which is not installed: install steam (or "
    "the Flatpak com.valvesoftware.Steam); a wine other than its Proton build's would change the "
    "prefix Steam keeps for it";

[[noreturn]] void Fail(const std::string& program, int error, const std::string& more = "") {
    throw StartError(CannotStart(program, std::generic_category().message(error) + more));
}

// Fails the start of `program` unless `folder`, when one is given, is a folder the program can
// enter: the check comes first, so that the reason names the folder rather than the program.
void CheckEnterable(const std::string& program, const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    struct stat status {};
    int error = 0;
    if (::stat(folder.c_str(), &status) != 0) {
        error = errno;
    } else if (!S_ISDIR(status.st_mode)) {
        error = ENOTDIR;
    } else if (::access(folder.c_str(), X_OK) != 0) {
        error = errno;
    }
    if (error != 0) {
        throw StartError(CannotStartIn(program, folder, std::generic_category().message(error)));
    }
}

// A program's path as the tool sees it, fixed before the program changes folder: a relative path
// would otherwise be read from the working folder.
std::string FixedPath(const std::string& path, const std::string& workingFolder) {
    if (workingFolder.empty() || path.empty() || path.front() == '/') {
        return path;
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// Windows file names ignore the case of ASCII letters; every other byte stays as it is.
bool HasExeSuffix(const std::string& path) {
    return path.size() >= 4 && EqualsIgnoringAsciiCase(path.substr(path.size() - 4), ".exe");
}

// Every Windows executable opens with the two bytes "MZ", a format the Linux kernel does not run.
bool StartsWithMZ(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    char head[2] = {};
    const ssize_t count = ::read(fd, head, sizeof head);
    ::close(fd);
    return count == 2 && head[0] == 'M' && head[1] == 'Z';
}

// A Windows program the kernel cannot run itself. An ".exe" that the kernel can run, a script
// standing in for the game for instance, is started as it is.
bool NeedsWine(const std::string& path) {
    return HasExeSuffix(path) && IsRegularFile(path) &&
           (::access(path.c_str(), X_OK) != 0 || StartsWithMZ(path));
}

bool IsNotepad(const std::string& name) {
    return EqualsIgnoringAsciiCase(name, "notepad.exe");
}

bool IsToolPath(const std::string& text, const std::vector<std::string>& toolPaths) {
    return std::find(toolPaths.begin(), toolPaths.end(), text) != toolPaths.end();
}

// The Linux path of a program word that is not one of the tool's own paths. A word without "/"
// is written the Windows way, as a player's line stored in the settings may be, and "\" separates
// its folders; a word with a "/" is a Linux path already, and a "\" in it belongs to a name.
std::string ProgramPath(const std::string& word) {
    return word.find('/') == std::string::npos ? NativePath(word) : word;
}

// The same file as a Windows program sees it through wine, whose drive Z: is the Linux root.
std::string WineForm(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    std::string windows = absolute.empty() ? path : absolute.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return "Z:" + windows;
}

// The arguments with each of the tool's own paths in its Windows form.
std::vector<std::string> InWineForm(std::vector<std::string> arguments,
                                    const std::vector<std::string>& toolPaths) {
    for (std::string& argument : arguments) {
        if (IsToolPath(argument, toolPaths)) {
            argument = WineForm(argument);
        }
    }
    return arguments;
}

// The file test of an unquoted program path with blanks, on the path in its Linux form.
bool NamesRegularFile(const std::string& path) {
    return IsRegularFile(ProgramPath(path));
}

// Starts the program file `path` with `argv` (its name first) in `workingFolder` (the tool's own
// when empty) and returns at once; throws StartError naming `shown` when it does not start, with
// the reason the exec gave.
void Spawn(const std::string& path, const std::vector<std::string>& argv, const std::string& shown,
           const std::string& workingFolder, const std::string& winePrefix = {}) {
    std::vector<char*> pointers = ArgumentPointers(argv);

    // The program gets the tool's environment, with WINEPREFIX naming the prefix it belongs to
    // in place of the one the tool was started with.
    const std::string prefixSetting = "WINEPREFIX=" + winePrefix;
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (winePrefix.empty() || std::string_view(*entry).rfind("WINEPREFIX=", 0) != 0) {
            environment.push_back(*entry);
        }
    }
    if (!winePrefix.empty()) {
        environment.push_back(const_cast<char*>(prefixSetting.c_str()));
    }
    environment.push_back(nullptr);

    const SpawnSettings settings(workingFolder);
    const std::string fixed = FixedPath(path, workingFolder);
    int error = settings.Error();
    pid_t pid = 0;
    if (error == 0) {
        error = ::posix_spawn(&pid, fixed.c_str(), settings.Actions(), settings.Attributes(),
                              pointers.data(), environment.data());
    }
    if (error != 0) {
        Fail(shown, error);
    }
    CollectLater(pid);
}

}  // namespace

PosixProgramStarter::PosixProgramStarter(std::string searchPath, WinePrefixes* prefixes)
    : m_searchPath(std::move(searchPath)), m_prefixes(prefixes) {}

std::string PosixProgramStarter::Find(const std::string& name, bool executable) const {
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = m_searchPath.find(':', start);
        const std::string folder = m_searchPath.substr(
            start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (executable ? IsExecutableFile(candidate) : IsRegularFile(candidate)) {
            return candidate;
        }
        if (colon == std::string::npos) {
            return {};
        }
        start = colon + 1;
    }
}

void PosixProgramStarter::Start(const std::string& CommandLine, int /*WindowStyle*/,
                                const std::vector<std::string>& toolPaths,
                                const std::string& workingFolder) {
    const std::string_view line = CommandLine;
    if (line.find_first_not_of(kBlanks) == std::string_view::npos) {
        Fail("", ENOENT);
    }
    ProgramWord word = ReadProgramWord(line, toolPaths);
    // One of the tool's own paths is the program exactly as given.
    if (!IsToolPath(word.text, toolPaths)) {
        // A bare name is looked for on the search path; only a path is read on over its blanks.
        if (word.text.find_first_of("/\\") != std::string::npos) {
            word = ExtendOverBlanks(line, word, NamesRegularFile);
        }
        word.text = ProgramPath(word.text);
    }
    const std::vector<std::string> arguments = SplitArguments(line.substr(word.end), toolPaths);
    const std::string& program = word.text;
    CheckEnterable(program, workingFolder);

    std::string path = program;
    if (program.find('/') == std::string::npos) {
        if (program.empty()) {
            Fail(program, ENOENT);
        }
        path = Find(program, true);
        if (path.empty() && HasExeSuffix(program)) {
            path = Find(program, false);
        }
        if (path.empty()) {
            if (IsNotepad(program)) {
                OpenEach(program, arguments, workingFolder);
                return;
            }
            Fail(program, Find(program, false).empty() ? ENOENT : EACCES);
        }
    }
    if (NeedsWine(path)) {
        StartThroughWine(path, arguments, toolPaths, workingFolder);
        return;
    }
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), program);
    Spawn(path, argv, program, workingFolder);
}

void PosixProgramStarter::StartThroughWine(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& toolPaths,
                                           const std::string& workingFolder) const {
    // The home of the folder the program runs in, else of the program's own folder.
    const GameHome home =
        HomeOf(workingFolder.empty() ? std::filesystem::path(program).parent_path().string()
                                     : workingFolder,
               m_prefixes);
    const WinePrefix& prefix = home.Prefix;
    // A game started on its own is started by the launcher that keeps it, with the settings it
    // keeps for it; the launcher finds the program itself.
    if (arguments.empty()) {
        if (const std::optional<LauncherCommand> launcher =
                Launcher(home, FixedPath(program, workingFolder))) {
            Spawn(launcher->path, launcher->argv, launcher->path, workingFolder);
            return;
        }
    }
    // Steam's prefix is made and upgraded by the Proton build it keeps for the game: a wine of
    // another build would change it, so only that build's own runs there.
    const bool protonPrefix = prefix.Keeper == PrefixKeeper::Steam;
    std::string wine = prefix.Wine;
    if (wine.empty() || !IsExecutableFile(wine)) {
        wine = protonPrefix ? std::string() : Find("wine", true);
    }
    if (wine.empty()) {
        Fail(program, ::access(program.c_str(), X_OK) == 0 ? ENOEXEC : EACCES,
             protonPrefix ? kSteamNeeded
                          : "; a Windows program needs wine, which is not on the search path");
    }
    std::vector<std::string> argv = InWineForm(arguments, toolPaths);
    argv.insert(argv.begin(), {"wine", FixedPath(program, workingFolder)});
    Spawn(wine, argv, wine, workingFolder, prefix.Folder);
}

std::optional<PosixProgramStarter::LauncherCommand> PosixProgramStarter::Launcher(
    const GameHome& home, const std::string& program) const {
    const WinePrefix& prefix = home.Prefix;
    const bool flatpakHome = IsFlatpakHome(home);
    const std::string flatpak = Find("flatpak", true);
    switch (prefix.Keeper) {
        case PrefixKeeper::Steam: {
            const std::string url = "steam://rungameid/" + prefix.SteamAppId;
            const std::string steam = Find("steam", true);
            // Flatpak Steam keeps its libraries in its own home, which a Steam outside does not
            // know; a Steam on the search path is the one the player runs.
            if (!flatpak.empty() && (flatpakHome || steam.empty())) {
                return LauncherCommand{flatpak, {"flatpak", "run", wine::kFlatpakSteam, url}};
            }
            if (!steam.empty()) {
                return LauncherCommand{steam, {"steam", url}};
            }
            // The desktop hands the link to whatever Steam it knows.
            if (const std::string opener = Find("xdg-open", true); !opener.empty()) {
                return LauncherCommand{opener, {"xdg-open", url}};
            }
            return std::nullopt;
        }
        case PrefixKeeper::Lutris: {
            const std::string lutris = Find("lutris", true);
            if (lutris.empty() || prefix.KeeperName.empty()) {
                return std::nullopt;
            }
            return LauncherCommand{lutris, {"lutris", "lutris:rungame/" + prefix.KeeperName}};
        }
        case PrefixKeeper::Bottles: {
            const std::vector<std::string> run = {"run", "-b", prefix.KeeperName, "-e", program};
            std::vector<std::string> argv;
            std::string path;
            // Each Bottles sees only the bottles of its own data folder.
            if (flatpakHome && !flatpak.empty()) {
                path = flatpak;
                argv = {"flatpak", "run", "--command=bottles-cli", wine::kFlatpakBottles};
            } else if (const std::string cli = Find("bottles-cli", true);
                       !flatpakHome && !cli.empty()) {
                path = cli;
                argv = {"bottles-cli"};
            } else {
                return std::nullopt;
            }
            argv.insert(argv.end(), run.begin(), run.end());
            return LauncherCommand{path, argv};
        }
        case PrefixKeeper::Heroic:
        case PrefixKeeper::None:
            break;
    }
    return std::nullopt;
}

void PosixProgramStarter::OpenEach(const std::string& program,
                                   const std::vector<std::string>& files,
                                   const std::string& workingFolder) const {
    const std::string opener = Find("xdg-open", true);
    if (opener.empty()) {
        Fail(program, ENOENT,
             "; xdg-open, which would show the file instead, is not on the search path either");
    }
    if (files.empty()) {
        Fail(program, ENOENT);
    }
    for (const std::string& file : files) {
        Spawn(opener, {"xdg-open", file}, opener, workingFolder);
    }
}

}  // namespace host
