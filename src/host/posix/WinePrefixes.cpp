#include "host/posix/WinePrefixes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "host/AsciiCase.h"
#include "host/TrimBlanks.h"

namespace host {

namespace {

constexpr std::uint32_t kClassesRoot = 0x80000000;
constexpr std::uint32_t kLocalMachine = 0x80000002;

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsExecutable(const std::string& path) {
    return IsFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// The whole file, or nothing when it cannot be read. One read of the known size serves a
// registry file of megabytes without copying it twice.
// A registry file mapped into memory for one search: no copy of megabytes is made.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return;
        }
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* bytes = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                                 MAP_PRIVATE, fd, 0);
            if (bytes != MAP_FAILED) {
                m_bytes = bytes;
                m_size = static_cast<std::size_t>(status.st_size);
            }
        }
        ::close(fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (m_bytes != nullptr) {
            ::munmap(m_bytes, m_size);
        }
    }

    bool Mapped() const { return m_bytes != nullptr; }
    std::string_view Text() const { return {static_cast<const char*>(m_bytes), m_size}; }

private:
    void* m_bytes = nullptr;
    std::size_t m_size = 0;
};

std::optional<std::string> ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        text.resize(static_cast<std::size_t>(status.st_size));
    }
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            text.resize(text.size() + 4096);
        }
        const ssize_t count = ::read(fd, text.data() + filled, text.size() - filled);
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    text.resize(filled);
    return text;
}

// The lines of a small text file, a launcher's or Steam's; none when it cannot be read.
std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> lines;
    const std::optional<std::string> text = ReadWhole(path);
    for (std::size_t start = 0; text && start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            end = text->size();
        }
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The names in `folder` of the entries that `keep` accepts, given each entry's name and path,
// in byte order.
std::vector<std::string> NamesIn(
    const std::string& folder,
    const std::function<bool(const std::string& name, const std::string& path)>& keep) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && keep(name, folder + "/" + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The folders in `folder`, links to folders included.
std::vector<std::string> FoldersIn(const std::string& folder) {
    return NamesIn(folder,
                   [](const std::string&, const std::string& path) { return IsFolder(path); });
}

// The paths of the files in `folder` whose names end in `suffix`: a launcher's game files.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> files;
    const auto matches = [&suffix](const std::string& name, const std::string& path) {
        return name.size() > suffix.size() && name.ends_with(suffix) && IsFile(path);
    };
    for (const std::string& name : NamesIn(folder, matches)) {
        files.push_back(folder + "/" + name);
    }
    return files;
}

std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// A path from a launcher's file: "~" at its start is the home folder.
std::string FromHome(const std::string& path, const std::string& home) {
    if (path == "~" || path.starts_with("~/")) {
        return home + path.substr(1);
    }
    return path;
}

// A YAML scalar as a launcher writes it: plain, or in single or double quotes.
std::string YamlScalar(std::string text) {
    text = TrimBlanks(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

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

// The wine program of a Proton build: its `files` (older builds: `dist`) folder's bin/wine.
std::string ProtonWine(const std::string& protonFolder) {
    for (const char* layout : {"/files/bin/wine", "/dist/bin/wine"}) {
        if (IsExecutable(protonFolder + layout)) {
            return protonFolder + layout;
        }
    }
    return {};
}

// The wine of the Proton build that Steam last ran a game's prefix with: `config_info`, beside
// `pfx`, names files of that build, below its `files` or `dist` folder.
std::string SteamPrefixWine(const std::string& compatFolder) {
    for (const std::string& line : LinesOf(compatFolder + "/config_info")) {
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
        if (const auto vdf = ReadWhole(root + "/steamapps/libraryfolders.vdf")) {
            for (const std::string& library : LibraryFolders(*vdf)) {
                libraries.push_back(library);
            }
        }
    }
    return libraries;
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

// A Lutris game file's prefix (`prefix:` below `game:`) and wine build (`version:` below
// `wine:`).
void AddLutrisPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/lutris/games", home + "/.local/share/lutris/games"}) {
        for (const std::string& file : FilesIn(folder, ".yml")) {
            std::string section;
            WinePrefix prefix;
            for (const std::string& line : LinesOf(file)) {
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos || line.starts_with("#")) {
                    continue;
                }
                const std::string name = TrimBlanks(line.substr(0, colon));
                const std::string value = YamlScalar(line.substr(colon + 1));
                if (line.front() != ' ' && line.front() != '\t') {
                    section = name;
                } else if (section == "game" && name == "prefix") {
                    prefix.Folder = FromHome(value, home);
                } else if (section == "wine" && name == "version" && !value.empty()) {
                    const std::string wine =
                        home + "/.local/share/lutris/runners/wine/" + value + "/bin/wine";
                    prefix.Wine = IsExecutable(wine) ? wine : std::string();
                }
            }
            if (!prefix.Folder.empty()) {
                found.push_back(prefix);
            }
        }
    }
}

// The text of a JSON string that starts just after its opening quote.
std::string JsonString(const std::string& text, std::size_t at) {
    std::string value;
    for (; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) {
            ++at;
            const char e = text[at];
            value.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
            continue;
        }
        value.push_back(text[at]);
    }
    return value;
}

// The string value of the first `"name": "..."` at or after `from`; nothing when there is none.
std::optional<std::string> JsonField(const std::string& text, const std::string& name,
                                     std::size_t from = 0) {
    const std::string quoted = "\"" + name + "\"";
    for (std::size_t at = text.find(quoted, from); at != std::string::npos;
         at = text.find(quoted, at + 1)) {
        std::size_t value = text.find_first_not_of(" \t\r\n", at + quoted.size());
        if (value == std::string::npos || text[value] != ':') {
            continue;
        }
        value = text.find_first_not_of(" \t\r\n", value + 1);
        if (value != std::string::npos && text[value] == '"') {
            return JsonString(text, value + 1);
        }
    }
    return std::nullopt;
}

// A Heroic game's prefix (`winePrefix`) and build (`wineVersion`'s `bin`: a wine program, or
// the `proton` script of a Proton build).
void AddHeroicPrefixes(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& folder :
         {home + "/.config/heroic/GamesConfig",
          home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
        for (const std::string& file : FilesIn(folder, ".json")) {
            const std::optional<std::string> text = ReadWhole(file);
            const std::optional<std::string> folderName =
                text ? JsonField(*text, "winePrefix") : std::nullopt;
            if (!folderName || folderName->empty()) {
                continue;
            }
            WinePrefix prefix{FromHome(*folderName, home), "", ""};
            const std::size_t version = text->find("\"wineVersion\"");
            if (version != std::string::npos) {
                if (const auto bin = JsonField(*text, "bin", version)) {
                    const std::string type = JsonField(*text, "type", version).value_or("");
                    prefix.Wine =
                        type == "proton"
                            ? ProtonWine(std::filesystem::path(*bin).parent_path().string())
                            : (IsExecutable(*bin) ? *bin : std::string());
                }
            }
            found.push_back(prefix);
        }
    }
    const std::string heroic = home + "/Games/Heroic/Prefixes";
    for (const std::string& name : FoldersIn(heroic)) {
        found.push_back({heroic + "/" + name, "", ""});
    }
}

// Each bottle, with the runner its `bottle.yml` names (`Runner: soda-7.0`).
void AddBottles(const std::string& home, std::vector<WinePrefix>& found) {
    for (const std::string& data :
         {home + "/.local/share/bottles", home + "/.var/app/com.usebottles.bottles/data/bottles"}) {
        const std::string bottles = data + "/bottles";
        for (const std::string& name : FoldersIn(bottles)) {
            WinePrefix prefix{bottles + "/" + name, "", ""};
            if (const auto text = ReadWhole(prefix.Folder + "/bottle.yml")) {
                std::size_t at = text->starts_with("Runner:") ? 0 : text->find("\nRunner:");
                if (at != std::string::npos) {
                    at = text->find(':', at) + 1;
                    const std::size_t end = text->find('\n', at);
                    const std::string runner = YamlScalar(text->substr(at, end - at));
                    const std::string wine = data + "/runners/" + runner + "/bin/wine";
                    prefix.Wine = !runner.empty() && IsExecutable(wine) ? wine : std::string();
                }
            }
            found.push_back(prefix);
        }
    }
}

// Whether the registry's key names a path below HKEY_LOCAL_MACHINE's software: those keys have
// a 32-bit view of their own.
std::vector<std::string> ViewsOf(std::uint32_t root, const std::string& key) {
    if (root == kClassesRoot) {
        return {"Software\\Classes\\Wow6432Node\\" + key, "Software\\Classes\\" + key};
    }
    if (root != kLocalMachine) {
        return {};
    }
    constexpr std::string_view kSoftware = "Software\\";
    if (key.size() > kSoftware.size() &&
        EqualsIgnoringAsciiCase(std::string_view(key).substr(0, kSoftware.size()), kSoftware)) {
        return {"Software\\Wow6432Node\\" + key.substr(kSoftware.size()), key};
    }
    return {key};
}

// A Windows path with a drive letter: "C:\..." or "C:" alone.
bool IsDrivePath(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
           (text.size() == 2 || text[2] == '\\' || text[2] == '/');
}

// A command line whose program is a quoted Windows path (`"C:\Players\play.exe" "%1"`, as a
// program's registration in the prefix has it) with that program as its Linux path, so that it
// starts from the prefix; nothing for any other text.
std::optional<std::string> WithLinuxProgram(const std::string& prefixFolder,
                                            const std::string& commandLine) {
    const std::size_t close = commandLine.find('"', 1);
    if (commandLine.empty() || commandLine.front() != '"' || close == std::string::npos) {
        return std::nullopt;
    }
    const std::string program = commandLine.substr(1, close - 1);
    if (!IsDrivePath(program)) {
        return std::nullopt;
    }
    const std::optional<std::string> linux = LinuxPathInPrefix(prefixFolder, program);
    if (!linux) {
        return std::nullopt;
    }
    return "\"" + *linux + commandLine.substr(close);
}

}  // namespace

std::vector<WinePrefix> FindWinePrefixes(const std::string& home,
                                         const std::string& winePrefixVariable) {
    std::vector<WinePrefix> candidates;
    if (!winePrefixVariable.empty()) {
        candidates.push_back({winePrefixVariable, "", ""});
    }
    if (!home.empty()) {
        candidates.push_back({home + "/.wine", "", ""});
        AddSteamPrefixes(home, candidates);
        AddLutrisPrefixes(home, candidates);
        AddHeroicPrefixes(home, candidates);
        for (const std::string& name : FoldersIn(home + "/Games")) {
            candidates.push_back({home + "/Games/" + name, "", ""});
        }
        AddBottles(home, candidates);
    }
    std::vector<WinePrefix> prefixes;
    std::set<std::string> seen;
    for (WinePrefix& candidate : candidates) {
        while (candidate.Folder.size() > 1 && candidate.Folder.back() == '/') {
            candidate.Folder.pop_back();
        }
        if (!IsFile(candidate.Folder + "/system.reg") ||
            !seen.insert(Canonical(candidate.Folder)).second) {
            continue;
        }
        prefixes.push_back(std::move(candidate));
    }
    return prefixes;
}

std::optional<std::string> LinuxPathInPrefix(const std::string& prefixFolder,
                                             const std::string& windowsPath) {
    if (!IsDrivePath(windowsPath)) {
        return std::nullopt;
    }
    const std::string drive(1, static_cast<char>(AsciiLower(windowsPath.substr(0, 1))[0]));
    const std::string devices = prefixFolder + "/dosdevices";
    const std::string link = devices + "/" + drive + ":";
    std::string target;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length > 0) {
        target.assign(buffer, static_cast<std::size_t>(length));
        if (!target.starts_with("/")) {
            target = std::filesystem::path(devices + "/" + target).lexically_normal().string();
        }
    } else if (IsFolder(link)) {
        target = link;
    } else if (drive == "c" && IsFolder(prefixFolder + "/drive_c")) {
        // A prefix that Wine has not yet given its links still keeps drive C: here.
        target = prefixFolder + "/drive_c";
    } else {
        return std::nullopt;
    }
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    std::string rest = windowsPath.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // The folder itself, not a name in it, whatever separators the value ends with.
    while (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    if (target == "/" && rest.starts_with("/")) {
        return rest;
    }
    return target + rest;
}

std::optional<std::string> PrefixHolding(const std::string& folder) {
    std::error_code failed;
    std::filesystem::path at = std::filesystem::absolute(folder, failed).lexically_normal();
    if (failed) {
        return std::nullopt;
    }
    for (;;) {
        std::string text = at.string();
        while (text.size() > 1 && text.back() == '/') {
            text.pop_back();
        }
        if (IsFile(text + "/system.reg") && IsFolder(text + "/dosdevices")) {
            return text;
        }
        if (!at.has_relative_path()) {
            return std::nullopt;
        }
        at = at.has_filename() ? at.parent_path() : at.parent_path().parent_path();
    }
}

WinePrefixes::WinePrefixes(std::string home, std::string winePrefixVariable, PrefixValueCheck check)
    : m_home(std::move(home)),
      m_winePrefixVariable(std::move(winePrefixVariable)),
      m_check(std::move(check)) {}

WinePrefixes WinePrefixes::FromEnvironment(PrefixValueCheck check) {
    const char* home = std::getenv("HOME");
    const char* prefix = std::getenv("WINEPREFIX");
    return WinePrefixes(home != nullptr ? home : "", prefix != nullptr ? prefix : "",
                        std::move(check));
}

const std::vector<WinePrefix>& WinePrefixes::All() {
    if (!m_all) {
        m_all = FindWinePrefixes(m_home, m_winePrefixVariable);
    }
    return *m_all;
}

std::optional<WineRegistryValue> WinePrefixes::Read(std::uint32_t root, const std::string& key,
                                                    const std::string& valueName) {
    const std::vector<std::string> views = ViewsOf(root, key);
    if (views.empty()) {
        return std::nullopt;
    }
    for (const WinePrefix& prefix : All()) {
        const MappedFile file(prefix.Folder + "/system.reg");
        if (!file.Mapped()) {
            continue;
        }
        // Both views in one pass over the file, the 32-bit view's value tried first.
        for (std::optional<WineRegistryValue>& value :
             FindWineRegistryValues(file.Text(), views, valueName)) {
            if (!value) {
                continue;
            }
            const bool isText = value->Type == 1 || value->Type == 2;
            std::optional<std::string> linux;
            if (isText && IsDrivePath(value->Data)) {
                linux = LinuxPathInPrefix(prefix.Folder, value->Data);
                // A path on a drive the prefix does not have names nothing here.
                if (!linux) {
                    continue;
                }
            } else if (isText) {
                linux = WithLinuxProgram(prefix.Folder, value->Data);
            }
            const std::string& seen = linux ? *linux : value->Data;
            if (m_check && !m_check(key, valueName, seen)) {
                continue;
            }
            if (linux) {
                value->Data = *linux;
                m_served[*linux] = prefix;
            }
            return value;
        }
    }
    return std::nullopt;
}

WinePrefix WinePrefixes::PrefixOf(const std::string& folder) {
    if (const auto served = m_served.find(folder); served != m_served.end()) {
        return served->second;
    }
    const std::optional<std::string> holding = PrefixHolding(folder);
    return holding ? Described(*holding) : WinePrefix{};
}

WinePrefix PrefixAt(const std::string& folder) {
    const std::filesystem::path path(folder);
    const std::filesystem::path compat = path.parent_path();
    const std::string id = compat.filename().string();
    if (path.filename() == "pfx" && compat.parent_path().filename() == "compatdata" &&
        !id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
        return {folder, id, SteamPrefixWine(compat.string())};
    }
    return {folder, "", ""};
}

WinePrefix WinePrefixes::Described(const std::string& folder) {
    // A prefix that the launchers name carries what they know of it.
    const std::string canonical = Canonical(folder);
    for (const WinePrefix& prefix : All()) {
        if (Canonical(prefix.Folder) == canonical) {
            return prefix;
        }
    }
    return PrefixAt(folder);
}

}  // namespace host
