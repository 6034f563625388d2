#include "app/Commands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>

#include "app/Json.h"
#include "app/LoudnessReport.h"
#include "app/ProgressLine.h"
#include "core/Catalogue.h"
#include "core/DisplayText.h"
#include "core/ErrorFrame.h"
#include "core/GameFolder.h"
#include "core/Soundtrack.h"
#include "host/GameLocation.h"
#include "host/NativeHost.h"
#include "host/Quoted.h"
#include "host/ToolSettings.h"
#include "ui/RowColour.h"

namespace app {

namespace {

constexpr const char* kProgram = "grvx3-soundtrack";
// GRVX3_VERSION comes from the build: the project's version, as the Windows version resource
// carries it.
constexpr const char* kVersion = GRVX3_VERSION;

void Out(const std::string& text) {
    host::WriteOutput(stdout, text);
}
void Err(const std::string& text) {
    host::WriteOutput(stderr, text);
}

// Message boxes become lines on standard error; the open-file dialog answers the file named on
// the command line.
class TerminalDialogs : public host::Dialogs {
public:
    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string&) override {
        Err(text + "\n");
        ++m_shown;
        return buttons == host::MsgButtons::YesNo ? host::MsgAnswer::No : host::MsgAnswer::OK;
    }

    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string&, const std::string&,
                               const std::string&, const std::string&,
                               const std::string&) override {
        return DialogMode == 1 ? m_chosenFile : std::string();
    }

    // The command-line program asks for no folder: a command names it.
    std::string BrowseFolder(const std::string&) override { return {}; }

    void SetChosenFile(std::string file) { m_chosenFile = std::move(file); }
    int Shown() const { return m_shown; }

private:
    std::string m_chosenFile;
    int m_shown = 0;
};

// One command's arguments: positional ones in order, and the options it accepts.
struct Arguments {
    std::vector<std::string> positional;
    bool json = false;
    bool help = false;
    std::optional<std::string> gameFolder;
    std::optional<bool> loudness;  // --loudness on|off, over the stored choice
};

// The switch that `text` names, "on" or "off"; none for any other text.
std::optional<bool> OnOff(const std::string& text) {
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    return std::nullopt;
}

std::optional<Arguments> Parse(const std::vector<std::string>& args, bool acceptsJson,
                               bool acceptsGameFolder, bool acceptsLoudness) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (acceptsLoudness && (arg == "--loudness" || arg.rfind("--loudness=", 0) == 0)) {
            const bool joined = arg != "--loudness";
            if (!joined && i + 1 >= args.size()) {
                Err(std::string(kProgram) + ": --loudness needs on or off\n");
                return std::nullopt;
            }
            const std::string value =
                joined ? arg.substr(std::string("--loudness=").size()) : args[++i];
            parsed.loudness = OnOff(value);
            if (!parsed.loudness) {
                Err(std::string(kProgram) + ": --loudness takes on or off, not '" + value + "'\n");
                return std::nullopt;
            }
        } else if (arg == "--json" && acceptsJson) {
            parsed.json = true;
        } else if (arg == "--game-folder" && acceptsGameFolder && i + 1 < args.size()) {
            parsed.gameFolder = args[++i];
        } else if (arg.rfind("--game-folder=", 0) == 0 && acceptsGameFolder) {
            parsed.gameFolder = arg.substr(std::string("--game-folder=").size());
        } else if (arg == "--") {
            parsed.positional.insert(parsed.positional.end(), args.begin() + i + 1, args.end());
            break;
        } else if (arg == "--game-folder" && acceptsGameFolder) {
            Err(std::string(kProgram) + ": --game-folder needs a folder\n");
            return std::nullopt;
        } else if (arg.size() > 1 && arg[0] == '-') {
            Err(std::string(kProgram) + ": unknown option " + arg + "\n");
            return std::nullopt;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

// Tells what was wrong with a command's arguments; the usage printed after it tells the rest.
int UsageError(const std::string& reason) {
    Err(std::string(kProgram) + ": " + reason + "\n");
    return kExitUsage;
}

// The slot index that `text` names as a number from 1 to 20; none, told as a usage error, when it
// names none.
std::optional<int> ParseSlot(const std::string& text) {
    const bool digits = !text.empty() && text.size() <= 2 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int slot = digits ? std::stoi(text) : 0;
    if (slot < 1 || slot > core::kSlotCount) {
        UsageError("slot must be a number from 1 to " + std::to_string(core::kSlotCount) +
                   ", not '" + text + "'");
        return std::nullopt;
    }
    return slot - 1;
}

// `folder` as an absolute path: a relative one is taken from the current folder.
std::string AbsoluteFolder(const std::string& folder) {
    std::error_code failed;
    const std::filesystem::path path(folder);
    if (folder.empty() || path.is_absolute()) {
        return folder;
    }
    const std::filesystem::path current = std::filesystem::current_path(failed);
    return failed ? folder : (current / path).string();
}

std::string TwoDigits(int number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// A slot's state as the list shows it, in the table and in JSON alike: "1" stock, "2" replaced.
const char* StateDigit(core::SlotState state) {
    return state == core::SlotState::Stock ? "1" : "2";
}

// Test hooks, read by the command-line program only, so that tests can run two operations on one
// slot at once: GRVX3_TEST_PAUSE_AT_DECISION_MS holds a change or restore that many milliseconds
// once it has the folder's lock and has read the slot's state, and GRVX3_TEST_LOCK_BOUND_MS is
// how long it waits for the lock instead of the usual bound. A value that is no whole number of
// milliseconds is ignored.
constexpr const char* kTestPauseVariable = "GRVX3_TEST_PAUSE_AT_DECISION_MS";
constexpr const char* kTestLockBoundVariable = "GRVX3_TEST_LOCK_BOUND_MS";

std::optional<std::chrono::milliseconds> TestMilliseconds(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string value = text;
    unsigned int count = 0;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || failed != std::errc() || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(count);
}

class Program {
public:
    explicit Program(std::string settingsDatabase)
        : m_settingsDatabase(std::move(settingsDatabase)) {
        if (const auto pause = TestMilliseconds(kTestPauseVariable)) {
            m_soundtrack.SetDecisionHook([pause = *pause] { std::this_thread::sleep_for(pause); });
        }
        if (const auto bound = TestMilliseconds(kTestLockBoundVariable)) {
            m_soundtrack.SetLockBound(*bound);
        }
    }

    // The commands, run with as many positional arguments as they take. Each answers its exit
    // status, kExitUsage when an argument names nothing it can use, once it has told why.
    int Catalogue(const Arguments& args);
    int Tags(const Arguments& args);
    int List(const Arguments& args);
    int Change(const Arguments& args);
    int Restore(const Arguments& args);
    int GameFolder(const Arguments& args);
    int Settings(const Arguments& args);
    int Loudness(const Arguments& args);

private:
    host::SettingsStore& Store() {
        if (!m_store) {
            // A game folder read from a Wine prefix serves only when it holds the game.
            m_store = std::make_unique<host::NativeSettings>(
                m_settingsDatabase,
                [this](const std::string& folder) { return core::HoldsGame(m_files, folder); });
        }
        return m_store->Store();
    }

    // The game folder of --game-folder, else the stored one; checked as the editor checks it.
    std::optional<std::string> ResolveGameFolder(const Arguments& args);

    // The stored game folder, empty when none is stored. A store that cannot be read is reported
    // as what it is, naming where it is kept, and answers false.
    bool ReadStoredFolder(std::string& folder) {
        const std::int32_t code = host::ReadInstallPath(Store(), folder);
        if (code == 0 || code == host::RegistryApi::kErrorFileNotFound) {
            return true;
        }
        Err(std::string(kProgram) +
            ": the stored game folder cannot be read: " + m_store->Describe(code) + "\n");
        return false;
    }

    // Gives the soundtrack the converter, the stock figures of the settings store and the
    // progress line, for a command that may convert or measure.
    void UseAudio() {
        m_figures = std::make_unique<host::StoredStockFigures>(Store());
        m_soundtrack.SetAudio(m_converter.get(), m_figures.get());
        m_soundtrack.SetBusyIndicator(&m_progress);
    }

    std::string m_settingsDatabase;
    std::unique_ptr<host::NativeSettings> m_store;
    host::NativeFileSystem m_files;
    TerminalDialogs m_dialogs;
    core::Soundtrack m_soundtrack{m_files, m_dialogs};
    std::unique_ptr<host::AudioConverter> m_converter = host::MakeNativeAudioConverter();
    std::unique_ptr<host::StoredStockFigures> m_figures;
    ProgressLine m_progress{2};  // on standard error, which a script's output leaves alone
};

int Program::Catalogue(const Arguments& args) {
    std::string out;
    if (args.json) {
        out = "[";
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            out += std::string(slot ? ",\n " : "\n ") + "{\"slot\": " + std::to_string(slot + 1) +
                   ", \"stem\": " + JsonBytes(core::StemOf(slot)) +
                   ", \"title\": " + JsonBytes(core::TitleOf(slot)) +
                   ", \"size\": " + std::to_string(core::StockSizeOf(slot)) + "}";
        }
        out += "\n]\n";
    } else {
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            char line[64];
            std::snprintf(line, sizeof line, "%2d  %-8s %8llu  ", slot + 1,
                          core::StemOf(slot).c_str(),
                          static_cast<unsigned long long>(core::StockSizeOf(slot)));
            out += line + core::DecodeForDisplay(core::TitleOf(slot)) + "\n";
        }
    }
    Out(out);
    return kExitOk;
}

std::string RecordJson(const id3::TagInfo& tag) {
    return std::string("{\"found\": ") + (tag.Found ? "true" : "false") +
           ", \"marker\": " + JsonBytes(tag.Marker) + ", \"title\": " + JsonBytes(tag.Title) +
           ", \"artist\": " + JsonBytes(tag.Artist) + ", \"album\": " + JsonBytes(tag.Album) +
           ", \"year\": " + JsonBytes(tag.Year) + ", \"comment\": " + JsonBytes(tag.Comment) +
           ", \"genre\": " + JsonBytes(tag.Genre) + "}";
}

// A field as a person reads it: cut at the first NUL, shown in the terminal's encoding.
std::string Readable(const std::string& field) {
    return core::DecodeForDisplay(field.substr(0, field.find('\0')));
}

std::string RecordText(const char* name, const id3::TagInfo& tag) {
    std::string out = std::string(name) + (tag.Found ? ": found\n" : ": not found\n");
    if (!tag.Found) {
        return out;
    }
    const std::pair<const char*, const std::string*> fields[] = {
        {"marker", &tag.Marker}, {"title", &tag.Title}, {"artist", &tag.Artist},
        {"album", &tag.Album},   {"year", &tag.Year},   {"comment", &tag.Comment},
        {"genre", &tag.Genre},
    };
    for (const auto& [label, value] : fields) {
        out += std::string("  ") + label + ": " + std::string(8 - std::string(label).size(), ' ') +
               host::Quoted(Readable(*value)) + "\n";
    }
    return out;
}

int Program::Tags(const Arguments& args) {
    const std::string& file = args.positional[0];
    if (!m_files.FileExists(file)) {
        Err(std::string(kProgram) + ": " + file + ": no readable file\n");
        return kExitFailed;
    }
    id3::TagInfo v1;
    id3::TagInfo v2;
    m_soundtrack.ReadID3Tags(file, v1, v2);
    if (args.json) {
        Out("{\"v1\": " + RecordJson(v1) + ",\n \"v2\": " + RecordJson(v2) + "}\n");
    } else {
        Out(RecordText("ID3v1", v1) + RecordText("ID3v2", v2));
    }
    return kExitOk;
}

std::optional<std::string> Program::ResolveGameFolder(const Arguments& args) {
    std::string folder;
    if (args.gameFolder) {
        folder = *args.gameFolder;
    } else {
        if (!ReadStoredFolder(folder)) {
            return std::nullopt;
        }
        if (folder.empty()) {
            Err(std::string(kProgram) +
                ": no game folder is stored or found in a Wine prefix; pass --game-folder DIR or "
                "store one with '" +
                kProgram + " game-folder DIR'\n");
            return std::nullopt;
        }
    }
    if (!core::HoldsGame(m_files, folder)) {
        m_dialogs.MsgBox(core::kGameNotInFolderMessage, host::MsgButtons::OK, host::kAppTitle);
        return std::nullopt;
    }
    return folder;
}

int Program::List(const Arguments& args) {
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    m_soundtrack.SetGameFolder(*folder);
    m_soundtrack.LoadTrackList();
    // The table's header names its columns, each above the column's first character.
    std::string out = args.json ? "[" : "#   st name\n";
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const core::TrackRow& row = m_soundtrack.Rows()[static_cast<std::size_t>(slot)];
        if (args.json) {
            out += std::string(slot ? ",\n " : "\n ") + "{\"slot\": " + std::to_string(slot + 1) +
                   ", \"stem\": " + JsonBytes(row.Stem) +
                   ", \"caption\": " + JsonBytes(row.Caption) +
                   ", \"state\": " + JsonBytes(StateDigit(row.State)) +
                   ", \"color\": " + std::to_string(ui::RowColour(row.State, false)) + "}";
        } else {
            out += TwoDigits(slot + 1) + "  " + StateDigit(row.State) + "  " +
                   core::DecodeForDisplay(row.Caption) + "\n";
        }
    }
    if (args.json) {
        out += "\n]\n";
    }
    Out(out);
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::Change(const Arguments& args) {
    const std::optional<int> named = ParseSlot(args.positional[0]);
    if (!named) {
        return kExitUsage;
    }
    const int slot = *named;
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    const std::string& file = args.positional[1];
    if (!m_files.FileExists(file)) {
        Err(std::string(kProgram) + ": " + file + ": no readable file\n");
        return kExitFailed;
    }
    m_soundtrack.SetGameFolder(*folder);
    // The row is named as at start-up, which tells of a missing music file; whether the slot gets
    // its backup is decided again under the folder's lock, from the slot as the change finds it.
    m_soundtrack.LoadTrack(slot);

    UseAudio();
    // The option decides for this command alone; without it the stored choice does.
    m_soundtrack.SetLoudnessMatching(args.loudness ? *args.loudness
                                                   : host::ReadLoudnessMatching(Store()));
    m_dialogs.SetChosenFile(file);
    bool changed = false;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        changed = m_soundtrack.ChangeTrack(static_cast<std::int16_t>(slot));
    });
    if (!completed || !changed) {
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(m_soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption) + "\n");
    if (const auto& match = m_soundtrack.LastMatch()) {
        Out(core::MatchReport(*match) + "\n");
    }
    // Any message, the missing-files one of the slot's naming included, is a problem reported.
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::Restore(const Arguments& args) {
    const std::optional<int> named = ParseSlot(args.positional[0]);
    if (!named) {
        return kExitUsage;
    }
    const int slot = *named;
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    m_soundtrack.SetGameFolder(*folder);
    bool restored = false;
    const bool completed = core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle, [&] {
        restored = m_soundtrack.RestoreTrack(static_cast<std::int16_t>(slot));
    });
    if (!completed || !restored) {
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(m_soundtrack.Rows()[static_cast<std::size_t>(slot)].Caption) + "\n");
    return m_dialogs.Shown() == 0 ? kExitOk : kExitFailed;
}

int Program::GameFolder(const Arguments& args) {
    if (args.positional.empty()) {
        std::string folder;
        if (!ReadStoredFolder(folder)) {
            return kExitFailed;
        }
        if (folder.empty()) {
            Err(std::string(kProgram) + ": no game folder is stored or found in a Wine prefix\n");
            return kExitFailed;
        }
        Out(core::DecodeForDisplay(folder) + "\n");
        return kExitOk;
    }
    // The folder is stored as an absolute path, so that a later command run from another folder
    // finds the same game.
    const std::string folder = AbsoluteFolder(args.positional[0]);
    if (!core::HoldsGame(m_files, folder)) {
        m_dialogs.MsgBox(core::kGameNotInFolderMessage, host::MsgButtons::OK, host::kAppTitle);
        return kExitFailed;
    }
    if (const std::int32_t code = host::SaveInstallPath(Store(), folder); code != 0) {
        Err(std::string(kProgram) + ": the game folder could not be stored: " +
            m_store->Describe(code) + " (error " + std::to_string(code) + ")\n");
        return kExitFailed;
    }
    Out(core::DecodeForDisplay(folder) + "\n");
    return kExitOk;
}

int Program::Settings(const Arguments& args) {
    if (args.positional[0] != "loudness") {
        return UsageError("the one setting is loudness, not '" + args.positional[0] + "'");
    }
    if (args.positional.size() == 1) {
        Out(std::string(host::ReadLoudnessMatching(Store()) ? "on" : "off") + "\n");
        return kExitOk;
    }
    const std::optional<bool> on = OnOff(args.positional[1]);
    if (!on) {
        return UsageError("loudness is on or off, not '" + args.positional[1] + "'");
    }
    // A stored "on" that no change can honour would only bring a box to every later change, so
    // where the build has no converter the choice is refused and the store left as it is.
    if (*on && !m_converter->Available()) {
        Err(std::string(kProgram) +
            ": loudness matching is not available on this system yet, so it cannot be turned on\n");
        return kExitFailed;
    }
    if (const std::int32_t code = host::SaveLoudnessMatching(Store(), *on); code != 0) {
        Err(std::string(kProgram) + ": the setting could not be stored: " +
            m_store->Describe(code) + " (error " + std::to_string(code) + ")\n");
        return kExitFailed;
    }
    Out(std::string(*on ? "on" : "off") + "\n");
    return kExitOk;
}

int Program::Loudness(const Arguments& args) {
    std::optional<int> only;
    if (!args.positional.empty()) {
        only = ParseSlot(args.positional[0]);
        if (!only) {
            return kExitUsage;
        }
    }
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    if (!m_converter->Available()) {
        Err(std::string(kProgram) + ": " + core::kMeasuringUnavailableReason + "\n");
        return kExitFailed;
    }
    m_soundtrack.SetGameFolder(*folder);
    UseAudio();
    std::vector<LoudnessLine> lines;
    bool failed = false;
    for (int slot = only.value_or(0); slot <= only.value_or(core::kSlotCount - 1); ++slot) {
        LoudnessLine line;
        line.Slot = slot;
        const std::string music = core::MusicFile(*folder, core::StemOf(slot));
        std::string reason;
        m_progress.Begin();
        line.Music = m_converter->Measure(m_files.PathOnDisk(music), reason,
                                          [this](double done) { m_progress.Advance(done); });
        m_progress.End();
        if (!line.Music) {
            Err(std::string(kProgram) + ": " + music + ": " + reason + "\n");
            failed = true;
        }
        reason.clear();
        try {
            line.Stock = m_soundtrack.StockFigure(slot, reason);
        } catch (const std::exception& failure) {
            reason = failure.what();
        }
        if (!line.Stock) {
            Err(std::string(kProgram) + ": the stock track of slot " + std::to_string(slot + 1) +
                ": " + reason + "\n");
            failed = true;
        }
        lines.push_back(line);
    }
    Out(args.json ? LoudnessJson(lines) : LoudnessTable(lines));
    return failed ? kExitFailed : kExitOk;
}

// One command of the program: how it is called, what it does, the arguments and options it
// accepts and the member of Program that runs it.
struct Command {
    const char* name;
    const char* synopsis;
    const char* detail;
    const char* arguments;  // its positional arguments as the reasons name them, "" for none
    std::size_t required;   // how many of them it needs
    std::size_t most;       // how many it takes
    bool acceptsJson;
    bool acceptsGameFolder;
    int (Program::*run)(const Arguments& args);
    bool acceptsLoudness = false;
};

// In the order the usage lists them.
constexpr Command kCommands[] = {
    {.name = "catalogue",
     .synopsis = "catalogue [--json]",
     .detail = "Lists the 20 slots: number, stem, stock size and stock title.",
     .arguments = "",
     .required = 0,
     .most = 0,
     .acceptsJson = true,
     .acceptsGameFolder = false,
     .run = &Program::Catalogue},
    {.name = "change",
     .synopsis = "change SLOT FILE [--game-folder DIR] [--loudness on|off]",
     .detail = "Replaces slot SLOT (1-20) with the audio file FILE, keeping what the slot held as\n"
               "its backup when it has none yet, and prints the slot's new name. An MP3 file goes\n"
               "in byte for byte; another audio file is converted to the stock track's form where\n"
               "the build can.\n"
               "--loudness on brings the replacement to the stock track's loudness, off leaves it\n"
               "as it is; without it, the stored setting decides.",
     .arguments = "SLOT and FILE",
     .required = 2,
     .most = 2,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Change,
     .acceptsLoudness = true},
    {.name = "game-folder",
     .synopsis = "game-folder [DIR]",
     .detail =
         "Prints the game folder kept in the settings store; with DIR, checks that the game's\n"
         "executable lies there and stores DIR.",
     .arguments = "DIR",
     .required = 0,
     .most = 1,
     .acceptsJson = false,
     .acceptsGameFolder = false,
     .run = &Program::GameFolder},
    {.name = "list",
     .synopsis = "list [--game-folder DIR] [--json]",
     .detail =
         "Names the 20 slots of the game folder as the editor's start-up does: number, state\n"
         "(1 stock, 2 replaced) and name, under a header line. Exits 1 when a message was "
         "reported.",
     .arguments = "",
     .required = 0,
     .most = 0,
     .acceptsJson = true,
     .acceptsGameFolder = true,
     .run = &Program::List},
    {.name = "loudness",
     .synopsis = "loudness [SLOT] [--game-folder DIR] [--json]",
     .detail =
         "Measures each slot's music file, or slot SLOT's only: its integrated loudness (LUFS)\n"
         "and true peak (dBTP), beside the loudness of the slot's stock track.",
     .arguments = "SLOT",
     .required = 0,
     .most = 1,
     .acceptsJson = true,
     .acceptsGameFolder = true,
     .run = &Program::Loudness},
    {.name = "restore",
     .synopsis = "restore SLOT [--game-folder DIR]",
     .detail = "Puts the backup of slot SLOT (1-20) back in its place and prints the slot's name.",
     .arguments = "SLOT",
     .required = 1,
     .most = 1,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Restore},
    {.name = "settings",
     .synopsis = "settings loudness [on|off]",
     .detail = "Prints whether replacements are brought to their stock track's loudness; with on\n"
               "or off, stores that choice, which the editor and the change command follow. Off\n"
               "until stored.",
     .arguments = "a setting's name",
     .required = 1,
     .most = 2,
     .acceptsJson = false,
     .acceptsGameFolder = false,
     .run = &Program::Settings},
    {.name = "tags",
     .synopsis = "tags FILE [--json]",
     .detail = "Shows the ID3v1 and ID3v2 records read from FILE, field by field.",
     .arguments = "FILE",
     .required = 1,
     .most = 1,
     .acceptsJson = true,
     .acceptsGameFolder = false,
     .run = &Program::Tags},
};

const Command* FindCommand(const std::string& name) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& command) { return name == command.name; });
    return found == std::end(kCommands) ? nullptr : found;
}

// Why the positional arguments do not fit `command`, by their number; empty when they fit.
std::string CountMismatch(const Command& command, const std::vector<std::string>& positional) {
    const std::string name = command.name;
    if (positional.size() < command.required) {
        return name + " needs " + command.arguments;
    }
    if (positional.size() > command.most) {
        return command.most == 0 ? name + " takes no arguments"
                                 : name + " takes " + command.arguments + " only, not '" +
                                       positional[command.most] + "'";
    }
    return {};
}

void PrintUsage(std::FILE* to) {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND [ARGS]\n       " + kProgram +
                       " --version\n\nCommands:\n";
    for (const Command& command : kCommands) {
        text += std::string("  ") + kProgram + " " + command.synopsis + "\n";
    }
    text +=
        "\nWithout --game-folder, the game folder is the one kept in the settings store.\n"
        "Run '" +
        std::string(kProgram) + " COMMAND --help' for one command.\n";
    host::WriteOutput(to, text);
}

void PrintCommandUsage(const Command& command, std::FILE* to) {
    const std::string text =
        std::string("Usage: ") + kProgram + " " + command.synopsis + "\n\n" + command.detail + "\n";
    host::WriteOutput(to, text);
}

}  // namespace

int RefuseArgument(const std::string& argument) {
    return UsageError(host::Quoted(argument) +
                      " cannot be used: it holds characters that this system's code page cannot "
                      "carry. Rename the file, or copy it to a name without them.");
}

int RunCommand(const std::vector<std::string>& args, const std::string& settingsDatabase) {
    if (args.empty()) {
        UsageError("a command is needed");
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (name == "--version" || name == "-V") {
        Out(std::string(kProgram) + " " + kVersion + "\n");
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        Err(std::string(kProgram) + ": unknown command " + name + "\n");
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::optional<Arguments> parsed =
        Parse(std::vector<std::string>(args.begin() + 1, args.end()), command->acceptsJson,
              command->acceptsGameFolder, command->acceptsLoudness);
    if (!parsed) {
        PrintCommandUsage(*command, stderr);
        return kExitUsage;
    }
    if (parsed->help) {
        PrintCommandUsage(*command, stdout);
        return kExitOk;
    }
    if (const std::string mismatch = CountMismatch(*command, parsed->positional);
        !mismatch.empty()) {
        UsageError(mismatch);
        PrintCommandUsage(*command, stderr);
        return kExitUsage;
    }

    Program program(settingsDatabase);
    const int status = (program.*command->run)(*parsed);
    if (status == kExitUsage) {
        PrintCommandUsage(*command, stderr);
    }
    return status;
}

}  // namespace app
