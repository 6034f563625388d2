#include "host/posix/WinePrefixes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "LauncherPrefixes.h"
#include "host/AsciiCase.h"
#include "host/GameLocation.h"
#include "host/posix/AnyCasePath.h"
#include "host/posix/PrefixFiles.h"

namespace host {

namespace {

using wine::Canonical;
using wine::IsFile;
using wine::IsFolder;

constexpr std::uint32_t kClassesRoot = 0x80000000;
constexpr auto kLocalMachine = RegistryApi::kLocalMachine;
constexpr std::size_t kEvery = static_cast<std::size_t>(-1);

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

// A registry file mapped into memory: no copy of megabytes is made. Only an ordinary file is
// mapped: a device would be read without end, a FIFO waited on. The mapping remembers which file
// it holds, so that it serves later searches only while the path still leads to that file as it
// was.
class WinePrefixes::MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        std::size_t size = 0;
        const int fd = wine::OpenOrdinaryFile(path, wine::kRegistryFileLimit, size);
        if (fd < 0) {
            return;
        }
        struct stat status {};
        if (size > 0 && ::fstat(fd, &status) == 0) {
            void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (bytes != MAP_FAILED) {
                m_bytes = bytes;
                m_size = size;
                m_status = status;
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

    // Whether `status`, the path's as it is now, is that of the file mapped. Wine saves a registry
    // by writing a new file in its place, which changes the inode; a file rewritten where it lies
    // changes its modification time, and mostly its size.
    bool Holds(const struct stat& status) const {
        return status.st_dev == m_status.st_dev && status.st_ino == m_status.st_ino &&
               status.st_size == m_status.st_size &&
               status.st_mtim.tv_sec == m_status.st_mtim.tv_sec &&
               status.st_mtim.tv_nsec == m_status.st_mtim.tv_nsec;
    }

private:
    void* m_bytes = nullptr;
    std::size_t m_size = 0;
    struct stat m_status {};
};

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

WinePrefixes::WinePrefixes(WinePrefixes&&) noexcept = default;
WinePrefixes& WinePrefixes::operator=(WinePrefixes&&) noexcept = default;
WinePrefixes::~WinePrefixes() = default;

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
    std::vector<WineRegistryValue> found = Search(root, key, valueName, 1);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::vector<std::string> WinePrefixes::ReadAll(std::uint32_t root, const std::string& key,
                                               const std::string& valueName) {
    std::vector<std::string> folders;
    for (WineRegistryValue& value : Search(root, key, valueName, kEvery)) {
        if (std::find(folders.begin(), folders.end(), value.Data) == folders.end()) {
            folders.push_back(std::move(value.Data));
        }
    }
    return folders;
}

std::vector<WineRegistryValue> WinePrefixes::Search(std::uint32_t root, const std::string& key,
                                                    const std::string& valueName,
                                                    std::size_t most) {
    std::vector<WineRegistryValue> found;
    const std::vector<std::string> views = ViewsOf(root, key);
    if (views.empty()) {
        return found;
    }
    for (const WinePrefix& prefix : All()) {
        if (found.size() >= most) {
            return found;
        }
        const MappedFile* file = Registry(prefix.Folder + "/system.reg");
        if (file == nullptr) {
            continue;
        }
        // Both views in one pass over the file, the 32-bit view's value tried first.
        for (std::optional<WineRegistryValue>& value :
             FindWineRegistryValues(file->Text(), views, valueName)) {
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
                Serve(*linux, prefix, found);
            }
            found.push_back(std::move(*value));
            break;
        }
    }
    if (root == kLocalMachine && EqualsIgnoringAsciiCase(key, kInstallKey) &&
        EqualsIgnoringAsciiCase(valueName, kInstallValueName)) {
        AddSteamGameFolders(key, valueName, most, found);
    }
    return found;
}

void WinePrefixes::Serve(const std::string& folder, const WinePrefix& prefix,
                         const std::vector<WineRegistryValue>& earlier) {
    // A folder that two places name belongs to the first of them.
    if (std::none_of(earlier.begin(), earlier.end(),
                     [&folder](const WineRegistryValue& value) { return value.Data == folder; })) {
        m_served[folder] = prefix;
    }
}

void WinePrefixes::AddSteamGameFolders(const std::string& key, const std::string& valueName,
                                       std::size_t most, std::vector<WineRegistryValue>& found) {
    if (m_home.empty()) {
        return;
    }
    for (const std::string& library : wine::SteamLibraries(m_home)) {
        for (const wine::SteamAppManifest& app : wine::SteamAppsIn(library)) {
            if (found.size() >= most) {
                return;
            }
            // The folder as the disk spells it: Steam may have written either spelling.
            const std::string folder =
                PathInAnyCase(library + "/steamapps/common/" + app.InstallDir);
            if (!IsFolder(folder) || (m_check && !m_check(key, valueName, folder))) {
                continue;
            }
            Serve(folder, PrefixAt(wine::SteamAppPrefix(library, app.AppId)), found);
            found.push_back({1, folder});
        }
    }
}

const WinePrefixes::MappedFile* WinePrefixes::Registry(const std::string& path) {
    // A look at the path costs far less than mapping the file again, and every lookup of a value
    // asks twice, for its size and then its data.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_registries.erase(path);
        return nullptr;
    }
    std::unique_ptr<MappedFile>& held = m_registries[path];
    if (!held || !held->Holds(status)) {
        held = std::make_unique<MappedFile>(path);
    }
    if (!held->Mapped()) {
        m_registries.erase(path);
        return nullptr;
    }
    return held.get();
}

WinePrefix WinePrefixes::PrefixOf(const std::string& folder) {
    if (const auto served = m_served.find(folder); served != m_served.end()) {
        return served->second;
    }
    const std::optional<std::string> holding = PrefixHolding(folder);
    return holding ? Described(*holding) : WinePrefix{};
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
