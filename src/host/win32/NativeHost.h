#pragma once

// The Windows back ends put together, exported as host/NativeHost.h by grvx3_host_win32: the
// programs and the tests that need the real back ends include it by that name and link
// grvx3_host_native, and get the Linux back ends' header of the same names on Linux.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"
#include "host/GameLocation.h"
#include "host/RunningProgram.h"
#include "host/SettingsStore.h"
#include "host/TerminalOutput.h"
#include "host/ToolFolder.h"
#include "host/win32/AnsiText.h"
#include "host/win32/AudioModule.h"
#include "host/win32/WinError.h"
#include "host/win32/WinFileSearch.h"
#include "host/win32/WinFileSystem.h"
#include "host/win32/WinProfileApi.h"
#include "host/win32/WinProgramStarter.h"
#include "host/win32/WinRegistryApi.h"

namespace host {

using NativeFileSystem = WinFileSystem;
// A Windows program keeps its readme beside itself.
inline constexpr ReadmeLayout kNativeReadmeLayout = ReadmeLayout::BesideProgram;

// The audio converter of the programs: grvx3-audio.dll beside them, loaded on first use.
std::unique_ptr<AudioConverter> MakeNativeAudioConverter();

// What the command-line program says when no entry of the settings store names a game folder: on
// Windows the store is the system's registry, the same entry the game's installer writes.
inline constexpr const char* kNoGameFolderKnown = "no game folder is stored in the registry";

// The entry point `entry` of the tool's module `module` (its file name without ".dll"), looked
// for beside the program only, as the converter's module is, and loaded on this call; nullptr,
// with `failure` set, when it is not there or cannot be loaded. A module is never unloaded.
void* LoadNativeModuleEntry(const std::string& module, const char* entry, std::string& failure);

// Windows keeps the settings in its own registry and names no database.
inline std::string DefaultSettingsDatabase() {
    return {};
}

// The first of the program's command-line arguments that did not reach it as typed, as UTF-8;
// empty text when all did. Windows hands a program its arguments in the ANSI code page, with a
// look-alike or "?" for a character that the code page cannot carry, so such an argument would
// name another file or none.
inline std::string ArgumentNotHandedWhole() {
    return ArgumentOutsideAnsi();
}

// Text that the tag reader decoded from UTF-16 or UTF-8 (handed over as UTF-8) in the bytes the
// programs keep names in: the ANSI code page, "?" for a character it cannot carry.
inline std::string NameBytesFromUtf8(const std::string& utf8) {
    return AnsiFromUtf8(utf8);
}

// The settings store over the system's registry, its INI calls and its directory search. Windows
// keeps its registry itself, so it has no use for a database, nor for a test of the game's folder.
class NativeSettings {
public:
    NativeSettings() : m_store(m_registry, m_profile, m_search) {}
    explicit NativeSettings(const std::string& /*database*/, GameFolderTest /*holdsGame*/ = {})
        : NativeSettings() {}
    NativeSettings(const NativeSettings&) = delete;
    NativeSettings& operator=(const NativeSettings&) = delete;

    SettingsStore& Store() { return m_store; }

    // What a failing answer `code` of the store means, in words that name where it is kept.
    std::string Describe(std::int32_t code) const {
        return "the registry: " + WindowsErrorText(static_cast<std::uint32_t>(code));
    }

    // The game folder the registry holds, the one place Windows keeps it.
    std::vector<FoundGameFolder> FoundGameFolders() {
        const std::string folder = ReadInstallPath(m_store);
        if (folder.empty()) {
            return {};
        }
        return {{folder, "stored"}};
    }

private:
    WinRegistryApi m_registry;
    WinProfileApi m_profile;
    WinFileSearch m_search;
    SettingsStore m_store;
};

// The starter of the programs: the system starts the game itself, as a Windows program.
inline std::unique_ptr<ProgramStarter> MakeNativeStarter(NativeSettings&) {
    return std::make_unique<WinProgramStarter>();
}

}  // namespace host
