#pragma once

// The Linux back ends put together, exported as host/NativeHost.h by grvx3_host_posix: the
// programs and the tests that need the real back ends include it by that name and link
// grvx3_host_native, and get the Windows back ends' header of the same names on Windows.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"
#include "host/GameLocation.h"
#include "host/RunningProgram.h"
#include "host/SettingsStore.h"
#include "host/TerminalOutput.h"
#include "host/ToolFolder.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PosixProgramStarter.h"
#include "host/posix/PrefixFallbackRegistry.h"
#include "host/posix/SettingsLocation.h"
#include "host/posix/SqliteRegistry.h"
#include "host/posix/WinePrefixes.h"

namespace host {

using NativeFileSystem = PosixFileSystem;
// A Linux program may also be installed, with its readme in the installed data folder.
inline constexpr ReadmeLayout kNativeReadmeLayout = ReadmeLayout::BesideProgramOrInstalled;

// The audio converter of the programs that link grvx3_audio_module: FFmpeg's decoders with LAME's
// encoder and libebur128's meter, loaded from their module when first needed
// (host/posix/AudioModule.h).
std::unique_ptr<AudioConverter> MakeNativeAudioConverter();

// The entry point `entry` of the tool's module `module` (its file name without ".so"), looked
// for beside the program and in the installed library folder as the converter's module is, and
// loaded on this call; nullptr, with `failure` set, when it is not installed or cannot be loaded.
// A module is never unloaded.
void* LoadNativeModuleEntry(const std::string& module, const char* entry, std::string& failure);

// What the command-line program says when no entry of the settings store names a game folder: on
// Linux the store is the tool's own, with the registries of the user's Wine prefixes behind it.
inline constexpr const char* kNoGameFolderKnown =
    "no game folder is stored or found in a Wine prefix";

// The settings database of the user who runs the tool, below their configuration folder
// (SettingsDatabasePath).
inline std::string DefaultSettingsDatabase() {
    return SettingsDatabasePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The first of the program's command-line arguments that did not reach it as typed, as UTF-8;
// empty text when all did, as always here: Linux hands a program the bytes themselves.
inline std::string ArgumentNotHandedWhole() {
    return {};
}

// Text that the tag reader decoded from UTF-16 or UTF-8 (handed over as UTF-8) in the bytes the
// programs keep names in: UTF-8, as Linux file names are, so it stays as it is.
inline std::string NameBytesFromUtf8(const std::string& utf8) {
    return utf8;
}

// The settings store over the Linux back ends: the registry is kept in the SQLite database at
// `database` (opened on first use only), beside our own INI layer and file search, and a value
// below HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT that it lacks is read from the user's Wine
// prefixes (WinePrefixes), the game's entry only from a prefix in which `holdsGame` accepts the
// folder.
class NativeSettings {
public:
    explicit NativeSettings(const std::string& database, const GameFolderTest& holdsGame = {})
        : m_holdsGame(holdsGame),
          m_own(database),
          m_prefixes(WinePrefixes::FromEnvironment([holdsGame](const std::string& key,
                                                               const std::string& name,
                                                               const std::string& value) {
              return ServesFromElsewhere(holdsGame, key, name, value);
          })),
          m_registry(m_own, m_prefixes),
          m_store(m_registry, m_profile, m_search) {}
    NativeSettings(const NativeSettings&) = delete;
    NativeSettings& operator=(const NativeSettings&) = delete;

    SettingsStore& Store() { return m_store; }

    // The user's Wine prefixes that the store reads, and which know the game folder's prefix.
    WinePrefixes& Prefixes() { return m_prefixes; }

    // What a failing answer `code` of the store means, in words that name where it is kept.
    std::string Describe(std::int32_t code) const { return m_own.Describe(code); }

    // Every game folder the store could give, each once, in the order it tries them: the one
    // stored in the tool's own settings, then each that the prefixes and Steam's libraries give
    // (WinePrefixes::ReadAll), named by what holds it (HomeWords). The first is the one the store
    // gives. Only folders that hold the game count.
    std::vector<FoundGameFolder> FoundGameFolders();

private:
    GameFolderTest m_holdsGame;
    SqliteRegistry m_own;
    WinePrefixes m_prefixes;
    PrefixFallbackRegistry m_registry;
    IniProfile m_profile;
    PosixFileSearch m_search;
    SettingsStore m_store;
};

// The starter of the programs, on the search path of the environment's PATH, that starts the game
// in the prefix and through the launcher that `settings` found it in (PosixProgramStarter).
std::unique_ptr<ProgramStarter> MakeNativeStarter(NativeSettings& settings);

}  // namespace host
