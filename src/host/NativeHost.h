#pragma once

// The host back ends of the platform the tool is built for, put together in one place: this is
// the one header outside host/posix and host/win32 that asks which platform it is on. The
// programs and the tests that need the real back ends include it and link grvx3_host_native.

#include <cstdio>
#include <memory>
#include <string>

#include "host/AudioConverter.h"
#include "host/GameLocation.h"
#include "host/NoAudioConverter.h"
#include "host/SettingsStore.h"
#include "host/ToolFolder.h"
#ifdef _WIN32
#include "host/win32/AnsiText.h"
#include "host/win32/WinError.h"
#include "host/win32/WinFileSearch.h"
#include "host/win32/WinFileSystem.h"
#include "host/win32/WinProfileApi.h"
#include "host/win32/WinRegistryApi.h"
#else
#include <cstdlib>

#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PrefixFallbackRegistry.h"
#include "host/posix/SettingsLocation.h"
#include "host/posix/SqliteRegistry.h"
#include "host/posix/WinePrefixes.h"
#endif

namespace host {

#ifdef _WIN32
using NativeFileSystem = WinFileSystem;
// A Windows program keeps its readme beside itself.
inline constexpr ReadmeLayout kNativeReadmeLayout = ReadmeLayout::BesideProgram;
#else
using NativeFileSystem = PosixFileSystem;
inline constexpr ReadmeLayout kNativeReadmeLayout = ReadmeLayout::BesideProgramOrInstalled;
#endif

// The audio converter of the platform's build, for the programs that link grvx3_audio: on Linux
// FFmpeg's decoders with LAME's encoder and libebur128's meter, loaded from their module when first
// needed (host/posix/AudioModule.h); on Windows, where no encoder is part of the system, one that
// refuses every file but an MP3 (NoAudioConverter).
#ifdef _WIN32
inline std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return std::make_unique<NoAudioConverter>();
}
#else
std::unique_ptr<AudioConverter> MakeNativeAudioConverter();
#endif

// The running program's own file, or empty text when the system does not tell.
std::string RunningExecutable();

// Writes `bytes` to `stream`, standard output or standard error, so that a person reads them as
// the tool means them. Where the stream is a Windows console, which would read bytes in its own
// code page, the text goes to it as characters (ConsoleCharacters); to a file, a pipe or a
// terminal of this system the bytes go unchanged.
void WriteOutput(std::FILE* stream, const std::string& bytes);

// The running tool's own folder, where its readme lies (ToolFolderOf the running program); the
// current folder "." when the system does not name the program.
inline std::string RunningToolFolder() {
    const std::string program = RunningExecutable();
    NativeFileSystem files;
    return program.empty() ? std::string(".") : ToolFolderOf(files, program, kNativeReadmeLayout);
}

// The settings database of the user who runs the tool: on Linux below their configuration folder
// (SettingsDatabasePath); Windows keeps the settings in its own registry and names none.
inline std::string DefaultSettingsDatabase() {
#ifdef _WIN32
    return {};
#else
    return SettingsDatabasePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
#endif
}

// The first of the program's command-line arguments that did not reach it as typed, as UTF-8;
// empty text when all did. Windows hands a program its arguments in the ANSI code page, with a
// look-alike or "?" for a character that the code page cannot carry, so such an argument would
// name another file or none; Linux hands over the bytes themselves.
inline std::string ArgumentNotHandedWhole() {
#ifdef _WIN32
    return ArgumentOutsideAnsi();
#else
    return {};
#endif
}

// The settings store over the platform's back ends. On Windows these are the system's registry,
// its INI calls and its directory search; on Linux the registry is kept in the SQLite database at
// `database` (opened on first use only), beside our own INI layer and file search, and a value
// below HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT that it lacks is read from the user's Wine
// prefixes (WinePrefixes), the game's entry only from a prefix in which `holdsGame` accepts the
// folder. Windows keeps its registry itself and has no use for `database`.
class NativeSettings {
public:
#ifdef _WIN32
    NativeSettings() : m_store(m_registry, m_profile, m_search) {}
    explicit NativeSettings(const std::string& /*database*/, GameFolderTest /*holdsGame*/ = {})
        : NativeSettings() {}
#else
    explicit NativeSettings(const std::string& database, const GameFolderTest& holdsGame = {})
        : m_own(database),
          m_prefixes(WinePrefixes::FromEnvironment([holdsGame](const std::string& key,
                                                               const std::string& name,
                                                               const std::string& value) {
              return ServesFromElsewhere(holdsGame, key, name, value);
          })),
          m_registry(m_own, m_prefixes),
          m_store(m_registry, m_profile, m_search) {}

    // The user's Wine prefixes that the store reads, and which know the game folder's prefix.
    WinePrefixes& Prefixes() {
        return m_prefixes;
    }
#endif
    NativeSettings(const NativeSettings&) = delete;
    NativeSettings& operator=(const NativeSettings&) = delete;

    SettingsStore& Store() {
        return m_store;
    }

    // What a failing answer `code` of the store means, in words that name where it is kept.
    std::string Describe(std::int32_t code) const {
#ifdef _WIN32
        return "the registry: " + WindowsErrorText(static_cast<std::uint32_t>(code));
#else
        return m_own.Describe(code);
#endif
    }

private:
#ifdef _WIN32
    WinRegistryApi m_registry;
    WinProfileApi m_profile;
    WinFileSearch m_search;
#else
    SqliteRegistry m_own;
    WinePrefixes m_prefixes;
    PrefixFallbackRegistry m_registry;
    IniProfile m_profile;
    PosixFileSearch m_search;
#endif
    SettingsStore m_store;
};

}  // namespace host
