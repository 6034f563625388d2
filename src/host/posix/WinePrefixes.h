#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/WineRegistryFile.h"
#include "host/posix/PrefixDiscovery.h"

namespace host {

// The Linux path of the Windows path `windowsPath` ("C:\Games\GRVX3") in the prefix: its drive
// through the prefix's `dosdevices` link for that letter ("c:" leads to `drive_c`), the rest with
// "/" between names. Nothing for a path without a drive letter or a drive the prefix lacks.
std::optional<std::string> LinuxPathInPrefix(const std::string& prefixFolder,
                                             const std::string& windowsPath);

// The prefix that holds `folder`: the nearest folder at or above it holding both `system.reg`
// and `dosdevices`; nothing when there is none.
std::optional<std::string> PrefixHolding(const std::string& folder);

// Tells whether a value found in a prefix may serve: the key, the value's name and its value,
// Windows paths already given as Linux paths.
using PrefixValueCheck = std::function<bool(const std::string& key, const std::string& valueName,
                                            const std::string& value)>;

// The user's prefixes, found once on first use, and the values read from them. Reads only. Each
// prefix's system.reg is mapped once and kept for later reads until the file at its path changes.
class WinePrefixes {
public:
    WinePrefixes(std::string home, std::string winePrefixVariable, PrefixValueCheck check = {});
    WinePrefixes(WinePrefixes&&) noexcept;
    WinePrefixes& operator=(WinePrefixes&&) noexcept;
    ~WinePrefixes();

    // The prefixes of the environment's HOME and WINEPREFIX.
    static WinePrefixes FromEnvironment(PrefixValueCheck check = {});

    const std::vector<WinePrefix>& All();

    // The value `valueName` of the key `key` below the root `root` (0x80000002 for
    // HKEY_LOCAL_MACHINE, 0x80000000 for HKEY_CLASSES_ROOT) from the first prefix that holds it
    // and whose value the check accepts, in the 32-bit view first, then in the 64-bit one. A text
    // value that is a Windows path comes as its Linux path in that prefix (one on a drive the
    // prefix lacks is passed over), and so does the quoted program of a command line.
    // The game's entry (HKEY_LOCAL_MACHINE's Software\Norvane\GRVX3PC, InstallPath), when no
    // prefix gives one that serves, is then the folder of an app of a Steam library, its
    // `steamapps/common/DIR` as its appmanifest_*.acf names it, that exists and that the check
    // accepts: Steam installs a game there without running its installer, so
    // its prefix may hold no entry at all.
    std::optional<WineRegistryValue> Read(std::uint32_t root, const std::string& key,
                                          const std::string& valueName);

    // Every text that Read could give for the value, each once, in the order Read tries them: at
    // most one from each prefix, then, for the game's entry, each Steam app's folder that serves.
    // The first is the one Read gives.
    std::vector<std::string> ReadAll(std::uint32_t root, const std::string& key,
                                     const std::string& valueName);

    // Whether the check accepts `value` for `valueName` of `key`, as it would a prefix's value: the
    // own registry's game entry serves only while its folder holds the game, as a prefix's does.
    bool Serves(const std::string& key, const std::string& valueName,
                const std::string& value) const {
        return !m_check || m_check(key, valueName, value);
    }

    // The prefix of a game folder: the one whose value named it, else the one that holds it;
    // an empty Folder when it lies in none.
    WinePrefix PrefixOf(const std::string& folder);

private:
    class MappedFile;

    WinePrefix Described(const std::string& folder);
    // The values that serve, as Read finds them, until `most` are found.
    std::vector<WineRegistryValue> Search(std::uint32_t root, const std::string& key,
                                          const std::string& valueName, std::size_t most);
    // Remembers `prefix` as the one of `folder`, unless a value of `earlier` named it already.
    void Serve(const std::string& folder, const WinePrefix& prefix,
               const std::vector<WineRegistryValue>& earlier);
    // The game's entry as the Steam libraries' app folders give it, until `found` holds `most`.
    void AddSteamGameFolders(const std::string& key, const std::string& valueName, std::size_t most,
                             std::vector<WineRegistryValue>& found);
    // The registry file at `path` as it is now, mapped; nothing when it cannot be.
    const MappedFile* Registry(const std::string& path);

    std::string m_home;
    std::string m_winePrefixVariable;
    PrefixValueCheck m_check;
    std::optional<std::vector<WinePrefix>> m_all;
    std::map<std::string, WinePrefix> m_served;  // each folder a value named, by its prefix
    std::map<std::string, std::unique_ptr<MappedFile>> m_registries;  // by the file's path
};

}  // namespace host
