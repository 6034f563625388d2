// The main window's logic over real faults and hostile input: a file system that fails a
// command, game folders whose names would run commands in a shell, a game folder copied in upper
// case, whose names only Linux keeps apart from the core's own, and a damaged settings store.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "fakes/DamagedStore.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/Mp3Frames.h"
#include "fakes/PrivateTmpfs.h"
#include "fakes/RecordingPrograms.h"
#include "fakes/WindowTestHost.h"
#include "host/AsciiCase.h"
#include "host/FileSystem.h"
#include "host/GameLocation.h"
#include "host/NativeHost.h"
#include "host/posix/PosixProgramStarter.h"
#include "host/posix/SqliteRegistry.h"
#include "host/posix/XdgDesktopPlayer.h"
#include "ui/frmMain.h"

namespace {

using fakes::ScratchFolder;
using host::MsgAnswer;
using Host = fakes::WindowTestHost<fakes::FakeProgram>;
using Words = fakes::RecordingPrograms::Words;

constexpr std::int16_t kStockRow = 3;
constexpr std::int16_t kReplacedRow = 7;

// The window over `services`, with a view that answers its context menu as scripted.
struct Window {
    explicit Window(ui::WindowServices services) : form(services) {}

    // Starts up; answers whether the program went on.
    bool Load() {
        try {
            form.Form_Load();
            return true;
        } catch (const fakes::ProgramEnded&) {
            return false;
        }
    }

    // A right click on a row's name, the menu answered with `item`.
    void RightClick(std::int16_t row, int item) {
        view.choice = item;
        form.lblSong_MouseDown(row, ui::kRightButton, 0, 0.0f, 0.0f);
    }

    ui::frmMain form;
    fakes::FakeView view{form};
};

// A row as the window shows it: its name, its state and its colour.
struct ShownRow {
    std::string caption;
    core::SlotState state;
    std::uint32_t colour;
};

std::string Shown(const ShownRow& row) {
    return row.caption + " | " + (row.state == core::SlotState::Stock ? "stock" : "replaced") +
           " | " + std::to_string(row.colour);
}

std::string Shown(const ui::frmMain& form, int index) {
    const core::TrackRow& row = form.Rows()[static_cast<std::size_t>(index)];
    return Shown({row.Caption, row.State, form.ForeColor(index)});
}

// Every row as the window shows it.
std::vector<std::string> Shown(const ui::frmMain& form) {
    std::vector<std::string> rows;
    for (int i = 0; i < core::kSlotCount; ++i) {
        rows.push_back(Shown(form, i));
    }
    return rows;
}

std::vector<std::string> Texts(const fakes::RecordingDialogs& dialogs) {
    std::vector<std::string> texts;
    for (const auto& message : dialogs.messages) {
        texts.push_back(message.text);
    }
    return texts;
}

// Every slot at its stock size but one tagged replacement, whose backup holds a stock file. The
// stock files are sparse, so a copy of one needs far more room than the folder takes.
void MakeSoundtrack(Host& rig) {
    rig.MakeSoundtrack(kReplacedRow, "Band", "Song");
    const std::string backup = rig.game.Backup(core::StemOf(kReplacedRow));
    ScratchFolder::Put(backup, "");
    std::filesystem::resize_file(backup, core::StockSizeOf(kReplacedRow));
}

// --- file-system faults during a command ------------------------------------------------------

// A command of the context menu on one row, and that row once the command went through.
struct Command {
    const char* name;
    std::int16_t row;
    int item;
    ShownRow done;
};

// One command against one fault: the error frame shows the system's reason, the game folder and
// the rows are as they were, the row still previews and stops while the fault stands, and once
// the fault is gone the same command goes through.
void CheckCommand(fakes::Checks& checks, const std::string& gameBase, const fakes::Fault& fault,
                  const Command& command, const std::string& chosenFile) {
    Host rig(gameBase);
    MakeSoundtrack(rig);
    host::SaveInstallPath(rig.settings, rig.game.Path());
    rig.dialogs.chosenFile = chosenFile;
    Window window(rig.Services());
    const std::string label = std::string(command.name) + ": ";
    checks.Expect(window.Load() && rig.dialogs.messages.empty(), label + "the window starts");
    const std::vector<std::string> rowsBefore = Shown(window.form);
    const auto treeBefore = ScratchFolder::Tree(rig.game.Path());

    const std::string setFailure = fault.set(rig.game.MusicDir());
    checks.Expect(setFailure.empty(), label + setFailure);
    window.RightClick(command.row, command.item);
    const std::string reason = std::strerror(fault.error);
    const auto& messages = rig.dialogs.messages;
    const std::string shown = messages.empty() ? "nothing" : messages.back().text;
    checks.Expect(messages.size() == 1 && messages[0].title == "err_mnuContext" &&
                      messages[0].buttons == host::MsgButtons::OK &&
                      messages[0].text.ends_with(": " + reason),
                  label + "the error frame ends with \"" + reason + "\"; shown: " + shown);
    // The command takes the folder's lock before anything else, which leaves the lock file where
    // the file system lets it be made.
    auto treeAfter = ScratchFolder::Tree(rig.game.Path());
    auto treeExpected = treeBefore;
    if (const std::string lock = std::string("data/music/") + host::kLockFileName;
        treeAfter.count(lock) != 0) {
        treeExpected[lock] = "";
    }
    checks.Expect(treeAfter == treeExpected, label + "the game folder is as it was");
    checks.Expect(Shown(window.form) == rowsBefore, label + "the rows are as they were");

    window.RightClick(command.row, ui::kPreviewItem);
    checks.Expect(window.form.PlayingIndex() == command.row &&
                      window.form.ForeColor(command.row) == core::kBlue,
                  label + "the row previews while the fault stands");
    window.RightClick(command.row, ui::kPreviewItem);
    checks.Expect(window.view.shownMenus.back()[ui::kPreviewItem].Caption == ui::kStopCaption &&
                      window.form.PlayingIndex() == -1 && Shown(window.form) == rowsBefore,
                  label + "and stops");

    const std::string clearFailure = fault.clear(rig.game.MusicDir());
    checks.Expect(clearFailure.empty(), label + clearFailure);
    rig.dialogs.messages.clear();
    window.RightClick(command.row, command.item);
    std::vector<std::string> rowsDone = rowsBefore;
    rowsDone[command.row] = Shown(command.done);
    checks.Expect(rig.dialogs.messages.empty() && Shown(window.form) == rowsDone,
                  label + "the command goes through once the fault is gone; shown: " +
                      (messages.empty() ? "nothing" : messages.back().text) + ", row " +
                      Shown(window.form, command.row));
}

// A fault of the file system under the game folder. `prepare` gives the fault and the folder
// the game goes in, on the private tmpfs; it answers the reason when the machine has none.
struct FaultCase {
    const char* name;
    std::string (*prepare)(const std::string& mountPoint, std::string& gameBase,
                           fakes::Fault& fault);
};

const FaultCase kFaults[] = {
    {"FullDisk",
     [](const std::string& mountPoint, std::string& gameBase, fakes::Fault& fault) {
         gameBase = mountPoint;
         fault = fakes::FullTmpfs(mountPoint);
         return std::string();
     }},
    {"ReadOnlyFileSystem",
     [](const std::string& mountPoint, std::string& gameBase, fakes::Fault& fault) {
         gameBase = mountPoint;
         fault = fakes::ReadOnlyTmpfs(mountPoint);
         return std::string();
     }},
    // The music folder rather than a file: an immutable music file would still take a backup
    // beside it, and the folder would not be as it was.
    {"ImmutableMusicFolder",
     [](const std::string& mountPoint, std::string& gameBase, fakes::Fault& fault) {
         fault = fakes::ImmutableTarget();
         return fakes::ImmutableCapableFolder(mountPoint, gameBase, "24M");
     }},
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class WindowFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WindowFaultTest, AFailedCommandShowsTheReasonChangesNothingAndTheWindowGoesOn) {
    fakes::InPrivateTmpfs("size=32m", [](fakes::Checks& checks, const std::string& mountPoint) {
        std::string gameBase;
        fakes::Fault fault{};
        if (std::string reason = GetParam().prepare(mountPoint, gameBase, fault); !reason.empty()) {
            return reason;
        }
        // The chosen file lies outside the faulty file system, as the user's music would.
        ScratchFolder picks;
        const std::string chosen = picks.In("choice.mp3");
        ScratchFolder::Put(chosen, fakes::Mp3Audio('C', 2000) + fakes::ID3v1Tag("New", "Artist"));
        const Command commands[] = {
            {"Change Track on a stock row",
             kStockRow,
             ui::kChangeItem,
             {"Artist - New", core::SlotState::Replaced, core::kRed}},
            {"Restore Track on a replaced row",
             kReplacedRow,
             ui::kRestoreItem,
             {core::TitleOf(kReplacedRow), core::SlotState::Stock, core::kBlack}},
        };
        for (const Command& command : commands) {
            CheckCommand(checks, gameBase, fault, command, chosen);
        }
        if (gameBase != mountPoint) {
            ::umount2(gameBase.c_str(), MNT_DETACH);
        }
        return std::string();
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// --- hostile game folders ------------------------------------------------------------------------

// Runs the rest of a scope in `folder`, where a command that a shell ran would leave its marker.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

private:
    std::filesystem::path m_previous;
};

std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(WindowHardeningTest, HostileGameFoldersReachTheNamedProgramsAsOneArgumentAndRunNothing) {
    ScratchFolder root;
    const CurrentFolder inRoot(root.Path());
    const std::string marker = root.In("injected");
    const std::string bin = root.In("bin");
    fakes::RecordingPrograms programs(root.In("records"));
    programs.Make(bin + "/wine", "wine");
    // An outside player that runs itself, and one that is a Windows program and runs through wine.
    const std::string scriptPlayer = root.In("players/script/winamp.exe");
    const std::string windowsPlayer = root.In("players/windows/winamp.exe");
    programs.Make(scriptPlayer, "player");
    std::filesystem::create_directories(root.In("players/windows"));
    const std::string windowsProgram("MZ\x90\0", 4);
    ScratchFolder::Put(windowsPlayer, windowsProgram);
    host::PosixProgramStarter starter(bin);

    // Each is the start of a game folder's name.
    const char* const names[] = {
        "My Games GRVX3 ",         "quote\"d \"game\" ",
        "semi; touch injected; ",  "and && touch injected && ",
        "sub $(touch injected) ",  "tick `touch injected` ",
        "pipe | touch injected #", "%1 and %2 %PATH% ",
        "line\nbreak\n",           "tab\there ",
        "\xFF\xFE latin-1 \xE9 ",  "back\\slash\\ ",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Host rig(root.Path(), name);
        rig.MakeSoundtrack(kReplacedRow, "Band", "Song");
        const std::string game = rig.game.In("vantor3.exe");
        ScratchFolder::Put(game, windowsProgram);
        host::SaveInstallPath(rig.settings, rig.game.Path());
        Window window({rig.files, rig.dialogs, rig.settings, rig.player, starter, rig.program});
        ASSERT_TRUE(window.Load());

        window.form.mnuFile_Click(0);
        EXPECT_EQ(programs.Records("wine"), (std::vector<Words>{{bin + "/wine", game}}));
        programs.Clear();

        // Each player is picked by its folder, as when none is stored yet.
        const std::string music = rig.game.Music(core::StemOf(kStockRow));
        struct Player {
            std::string folder;
            std::string label;
            Words run;
        };
        const Player players[] = {
            {root.In("players/script"), "player", {scriptPlayer, music}},
            {root.In("players/windows"),
             "wine",
             {bin + "/wine", windowsPlayer, "Z:" + Backslashed(music)}},
        };
        for (const Player& player : players) {
            rig.settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", "");
            rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
            rig.dialogs.chosenFolders = {player.folder};
            rig.player.answers = {1};
            window.RightClick(kStockRow, ui::kPreviewItem);
            EXPECT_EQ(programs.Records(player.label), std::vector<Words>{player.run});
            programs.Clear();
        }
        const std::vector<std::string> handOff = {ui::kCannotPlayQuestion,
                                                  ui::kPlayerNotFoundQuestion};
        std::vector<std::string> expected = handOff;
        expected.insert(expected.end(), handOff.begin(), handOff.end());
        EXPECT_EQ(Texts(rig.dialogs), expected);
    }
    EXPECT_FALSE(ScratchFolder::Exists(marker));
}

// --- a game folder in upper case -------------------------------------------------------------

// A game folder copied from a CD keeps its upper-case names on Linux. The window names its rows
// from them, and the player, the hand-off, the game's start and the readme viewer, which open
// the files themselves, are given each file as the disk spells it.
TEST(WindowHardeningTest, AnUpperCaseGameFolderIsUsedAsTheDiskSpellsIt) {
    Host rig;
    ScratchFolder cd;
    const std::string music = cd.In("DATA/MUSIC");
    std::filesystem::create_directories(music);
    ScratchFolder::Put(cd.In("VANTOR3.EXE"), "");
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const std::string file = music + "/" + host::AsciiUpper(core::StemOf(slot)) + ".MUS";
        ScratchFolder::Put(file, "");
        std::filesystem::resize_file(file, core::StockSizeOf(slot));
    }
    host::SaveInstallPath(rig.settings, cd.Path());
    Window window(rig.Services());
    ASSERT_TRUE(window.Load());
    EXPECT_TRUE(rig.dialogs.messages.empty());
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        EXPECT_EQ(window.form.Rows()[static_cast<std::size_t>(slot)].Caption, core::TitleOf(slot))
            << slot;
    }

    const std::string row = music + "/" + host::AsciiUpper(core::StemOf(kStockRow)) + ".MUS";
    rig.settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", "play \"%1\"");
    rig.player.answers = {1};
    rig.dialogs.answers = {MsgAnswer::Yes};
    window.RightClick(kStockRow, ui::kPreviewItem);
    EXPECT_EQ(rig.player.calls, std::vector<std::string>{"play " + row});
    window.form.mnuFile_Click(0);
    ScratchFolder::Put(rig.config.In("readme.TXT"), "Read me");
    rig.program.toolFolder = rig.config.Path();
    window.form.mnuHelp_Click(0);

    const std::vector<std::string> handedOn = {row, cd.In("VANTOR3.EXE"),
                                               rig.config.In("readme.TXT")};
    const auto& starts = rig.starter.starts;
    ASSERT_EQ(starts.size(), handedOn.size());
    for (std::size_t i = 0; i < handedOn.size(); ++i) {
        EXPECT_EQ(starts[i].toolPaths, std::vector<std::string>{handedOn[i]});
        EXPECT_NE(starts[i].commandLine.find(handedOn[i]), std::string::npos)
            << starts[i].commandLine;
    }
}

TEST(WindowHardeningTest, TheDesktopsPlayerGetsAHostileFoldersFileAsOneWordAndRunsNothing) {
    ScratchFolder root;
    const CurrentFolder inRoot(root.Path());
    const std::string bin = root.In("bin");
    const std::string entry = root.In("data/applications/player.desktop");
    fakes::RecordingPrograms programs(root.In("records"));
    const std::string player = root.In("players/player");
    programs.Make(player, "player");
    programs.Make(bin + "/xdg-mime", "xdg-mime", "echo player.desktop\n");
    host::PosixProgramStarter starter(bin);
    host::XdgDesktopPlayer desktop(bin, root.In("home"), root.In("data"), root.In("system"));

    Host rig(root.Path(), "semi; touch injected; $(touch injected) `touch injected` ");
    rig.MakeSoundtrack(kReplacedRow, "Band", "Song");
    host::SaveInstallPath(rig.settings, rig.game.Path());
    Window window(
        {rig.files, rig.dialogs, rig.settings, rig.player, starter, rig.program, &desktop});
    ASSERT_TRUE(window.Load());
    // A preview that the device cannot play, the outside player taken up and any question after
    // that answered No; answers the boxes shown.
    const auto handOff = [&](const std::string& exec) {
        std::filesystem::create_directories(root.In("data/applications"));
        ScratchFolder::Put(entry, "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
        rig.dialogs.messages.clear();
        rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::No};
        rig.player.answers = {1};
        window.RightClick(kStockRow, ui::kPreviewItem);
        return Texts(rig.dialogs);
    };

    // With the code inside the shell's quoted command, the file's name would be read as commands:
    // such an entry names no player, and the hand-off asks for one as it does without an entry.
    EXPECT_EQ(handOff("/bin/sh -c \"'" + player + "' %f\""),
              (std::vector<std::string>{ui::kCannotPlayQuestion, ui::kPlayerNotFoundQuestion}));
    // The code as a word of its own is exactly one argument, the file.
    EXPECT_EQ(handOff("\"" + player + "\" --play %f"),
              std::vector<std::string>{ui::kCannotPlayQuestion});
    const std::string music = rig.game.Music(core::StemOf(kStockRow));
    EXPECT_EQ(programs.Records("player"), (std::vector<Words>{{player, "--play", music}}));
    EXPECT_FALSE(ScratchFolder::Exists(root.In("injected")));
}

// --- a damaged settings store ------------------------------------------------------------------

// What a start-up over the settings database at `path` showed and left: each message box and
// folder prompt, whether the program went on, the game folder and every row.
std::vector<std::string> StartUp(Host& rig, const std::string& path) {
    host::NativeSettings store(path);
    host::SettingsStore& settings = store.Store();
    fakes::RecordingDialogs dialogs;
    dialogs.answers = {MsgAnswer::Yes};
    dialogs.chosenFolders = {rig.game.Path()};
    fakes::FakeProgram program;
    Window window({rig.files, dialogs, settings, rig.player, rig.starter, program});
    const bool wentOn = window.Load();

    std::vector<std::string> seen;
    for (const auto& message : dialogs.messages) {
        seen.push_back("box: " + message.text + " | " + message.title);
    }
    for (const std::string& prompt : dialogs.folderPrompts) {
        seen.push_back("prompt: " + prompt);
    }
    seen.push_back(wentOn ? "went on in " + window.form.GameFolder() : "ended");
    for (const std::string& row : Shown(window.form)) {
        seen.push_back("row: " + row);
    }
    return seen;
}

TEST(WindowHardeningTest, ADamagedSettingsStoreStartsAsIfNothingWereStoredAndIsLeftAsItWas) {
    Host rig;
    MakeSoundtrack(rig);
    const std::vector<std::string> nothingStored = StartUp(rig, rig.config.In("none/settings.db"));
    ASSERT_GE(nothingStored.size(), 4u);
    EXPECT_EQ(nothingStored[0],
              std::string("box: ") + ui::kGameNotFoundQuestion + " | " + host::kAppTitle);
    EXPECT_EQ(nothingStored[1],
              std::string("box: ") + ui::kFolderSavedMessage + " | " + host::kAppTitle);
    EXPECT_EQ(nothingStored[3], "went on in " + rig.game.Path());

    // A sound store as the window leaves it: the game folder and the outside player's line.
    ASSERT_EQ(host::SaveInstallPath(rig.settings, rig.game.Path()), 0);
    ASSERT_EQ(rig.settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S",
                                        "\"C:\\Players\\winamp.exe\" \"%1\""),
              0);
    const std::string sound = ScratchFolder::Read(rig.config.In("settings.db"));
    ASSERT_GE(sound.size(), 2 * 4096u);  // pages to damage beyond the header's

    for (const auto& [name, bytes] : fakes::DamagedCopies(sound)) {
        SCOPED_TRACE(name);
        ScratchFolder store;
        const std::string path = store.In("settings.db");
        ScratchFolder::Put(path, bytes);

        EXPECT_EQ(StartUp(rig, path), nothingStored);
        // The save after the folder was picked failed, unreported, and wrote nothing.
        host::NativeSettings settings(path);
        EXPECT_EQ(host::SaveInstallPath(settings.Store(), rig.game.Path()),
                  host::SqliteRegistry::kErrorBadDb);
        EXPECT_TRUE(ScratchFolder::Read(path) == bytes);
        EXPECT_EQ(ScratchFolder::Names(store.Path()), std::vector<std::string>{"settings.db"});
    }
}

}  // namespace
