#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/ProgressLine.h"
#include "app/TerminalDialogs.h"
#include "core/Soundtrack.h"
#include "host/AudioConverter.h"
#include "host/InPlaceJobRunner.h"
#include "host/NativeHost.h"
#include "host/ToolSettings.h"

namespace pack {
class PackCodec;
}  // namespace pack

namespace app {

// The commands over one settings store, one game folder's soundtrack and the converter. Each
// group of commands is defined in a file of its own.
class Program {
public:
    explicit Program(std::string settingsDatabase);

    // The commands, run with as many positional arguments as they take. Each answers its exit
    // status, kExitUsage when an argument names nothing it can use, once it has told why.

    // The stock catalogue and a file's tags (InfoCommands.cpp).
    int Catalogue(const Arguments& args);
    int Tags(const Arguments& args);
    // The slots of the game folder (SlotCommands.cpp).
    int List(const Arguments& args);
    int Change(const Arguments& args);
    int Restore(const Arguments& args);
    // A soundtrack as one file (PackCommands.cpp).
    int Export(const Arguments& args);
    int Import(const Arguments& args);
    // The stored or found game folder (GameFolderCommand.cpp) and the start of its game
    // (LaunchCommand.cpp).
    int GameFolder(const Arguments& args);
    int Launch(const Arguments& args);
    // Loudness matching's setting and the slots' loudness (LoudnessCommands.cpp).
    int Settings(const Arguments& args);
    int Loudness(const Arguments& args);

private:
    host::SettingsStore& Store();

    // The game folder of --game-folder, else the stored one; checked as the editor checks it,
    // and the soundtrack's game folder from then on.
    std::optional<std::string> ResolveGameFolder(const Arguments& args);

    // The stored game folder, empty when none is stored. A store that cannot be read is reported
    // as what it is, naming where it is kept, and answers false.
    bool ReadStoredFolder(std::string& folder);

    // `restore all`: every slot's backup put back under one hold of the folder's lock.
    int RestoreAll(const Arguments& args);

    // The game folder of the arguments given to the soundtrack, and the pack module's codec; none
    // once the reason is told (PackCommands.cpp).
    std::unique_ptr<pack::PackCodec> OpenForPack(const Arguments& args);

    // Gives the soundtrack the converter, the stock figures of the settings store and the
    // progress line, for a command that may convert or measure.
    void UseAudio();

    std::string m_settingsDatabase;
    std::unique_ptr<host::NativeSettings> m_store;
    host::NativeFileSystem m_files;
    TerminalDialogs m_dialogs;
    core::Soundtrack m_soundtrack{m_files, m_dialogs};
    std::unique_ptr<host::AudioConverter> m_converter = host::MakeNativeAudioConverter();
    std::unique_ptr<host::StoredStockFigures> m_figures;
    ProgressLine m_progress{2};  // on standard error, which a script's output leaves alone
    // A terminal's command runs its long work in place, showing it on the progress line; a stop
    // request ends the program instead of cancelling the work.
    host::InPlaceJobRunner m_jobs{&m_progress};
};

}  // namespace app
