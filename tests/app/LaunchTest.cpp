// The command-line program's launch and game-folder over the installs that the launchers make, in
// a home of their own, with stand-ins for the launchers and wines that record how they were run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/ChildProgram.h"
#include "fakes/RecordingPrograms.h"
#include "fakes/ScratchFolder.h"
#include "fakes/WinePrefixFolder.h"

namespace {

using fakes::ScratchFolder;
using fakes::WinePrefixFolder;
using Words = fakes::RecordingPrograms::Words;

// What a stand-in records: the folder it runs in, the prefix it was given, the file that runs and
// its words. Its search path holds nothing but the stand-ins, so it finds mv by the default one.
const std::string kRecordingBody =
    "printf '%s\\0' \"$(pwd -P)\" \"${WINEPREFIX-<none>}\" \"$0\" \"$@\" > \"$out.part\" && "
    "command -p mv \"$out.part\" \"$out\"\n";

constexpr const char* kAppId = "4100";

// A user's machine: a home with the installs a case lays out, a folder of stand-ins that is the
// whole search path, and the records the stand-ins leave.
class Machine {
    ScratchFolder scratch;  // first, as every path lies in it

public:
    const std::string home = scratch.In("home");
    const std::string bin = scratch.In("bin");
    const std::string steamLibrary = home + "/.local/share/Steam";
    const std::string flatpakSteamLibrary =
        home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam";
    const std::string lutrisPrefix = home + "/Games/gravix-3";
    const std::string lutrisWine = home + "/.local/share/lutris/runners/wine/lutris-7.2/bin/wine";
    const std::string bottle = home + "/.local/share/bottles/bottles/Gravix";
    const std::string flatpakBottle =
        home + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Gravix";
    const std::string heroicPrefix = home + "/Games/Heroic/Prefixes/Gravix";
    const std::string heroicWine = scratch.In("wines/wine-ge/bin/wine");
    fakes::RecordingPrograms programs{scratch.In("records")};

    Machine() { std::filesystem::create_directories(bin); }

    // Stand-ins of these names on the search path.
    void OnPath(const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            programs.Make(bin + "/" + name, name, kRecordingBody);
        }
    }

    // The game of Steam's app kAppId in `library`, in the folder `folder` that its manifest names
    // as `installDir`, with the app's prefix beside it, never yet given the game's entry.
    std::string SteamGame(const std::string& library, const std::string& installDir = "GRVX3",
                          const std::string& folder = "GRVX3") const {
        WinePrefixFolder::PutFile(library + "/steamapps/appmanifest_" + kAppId + ".acf",
                                  "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(kAppId) +
                                      "\"\n\t\"name\"\t\t\"Gravix 3\"\n\t\"installdir\"\t\t\"" +
                                      installDir + "\"\n}\n");
        WinePrefixFolder::Make(SteamPrefix(library));
        const std::string game = library + "/steamapps/common/" + folder;
        WinePrefixFolder::PutGame(game);
        return library + "/steamapps/common/" + installDir;
    }
    static std::string SteamPrefix(const std::string& library) {
        return library + "/steamapps/compatdata/" + kAppId + "/pfx";
    }

    // The Proton build that Steam last ran the app with, its wine a stand-in.
    std::string Proton(const std::string& library) const {
        const std::string proton = library + "/steamapps/common/Proton 8.0";
        WinePrefixFolder::PutFile(library + "/steamapps/compatdata/" + kAppId + "/config_info",
                                  "8.0-5\n" + proton + "/files/share/fonts/\n");
        programs.Make(proton + "/files/bin/wine", "proton", kRecordingBody);
        return proton + "/files/bin/wine";
    }

    // The game installed in `prefix`, whose registry names it.
    static std::string GameInPrefix(const std::string& prefix) {
        WinePrefixFolder::Make(prefix, WinePrefixFolder::GameEntry("C:\\Games\\GRVX3"));
        WinePrefixFolder::PutGame(prefix + "/drive_c/Games/GRVX3");
        return prefix + "/drive_c/Games/GRVX3";
    }

    std::string LutrisGame() const {
        WinePrefixFolder::PutFile(
            home + "/.config/lutris/games/gravix-3-1700000000.yml",
            "game:\n  exe: " + lutrisPrefix + "/drive_c/Games/GRVX3/vantor3.exe\n  prefix: " +
                lutrisPrefix + "\nsystem: {}\nwine:\n  version: lutris-7.2\n");
        programs.Make(lutrisWine, "runner", kRecordingBody);
        return GameInPrefix(lutrisPrefix);
    }

    // A bottle whose file names it "Gravix 3", in its folder "Gravix".
    static std::string BottledGame(const std::string& bottleFolder) {
        WinePrefixFolder::PutFile(bottleFolder + "/bottle.yml",
                                  "Arch: win64\nName: Gravix 3\nRunner: soda-7.0\n");
        return GameInPrefix(bottleFolder);
    }

    std::string HeroicGame() const {
        WinePrefixFolder::PutFile(
            home + "/.config/heroic/GamesConfig/Gravix.json",
            "{\n  \"Gravix\": {\n    \"winePrefix\": \"" + heroicPrefix +
                "\",\n    \"wineVersion\": {\n      \"bin\": \"" + heroicWine +
                "\",\n      \"name\": \"Wine-GE\",\n      \"type\": \"wine\"\n    }\n  }\n}\n");
        programs.Make(heroicWine, "heroic", kRecordingBody);
        return GameInPrefix(heroicPrefix);
    }

    // Runs the command-line program with `args` on this machine, WINEPREFIX unset.
    fakes::ProgramResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> command = {"/usr/bin/env", "-u", "WINEPREFIX", GRVX3_CLI_PATH};
        command.insert(command.end(), args.begin(), args.end());
        return fakes::ChildProgram(
                   command, scratch.Path(),
                   {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"PATH", bin}})
            .Wait();
    }
};

std::string Canonical(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

// Each install layout, the game started by `launch` as its launcher starts it: the program that
// ran, its words, the folder it ran in and the prefix it was given.
TEST(LaunchTest, TheGameStartsAsTheLauncherThatKeepsItsFolderStartsIt) {
    struct Case {
        const char* label;
        // Lays the install out and answers the game folder.
        std::function<std::string(const Machine&)> install;
        std::vector<std::string> onPath;
        bool picked = false;  // the folder given with --game-folder rather than found
        const char* recorder;
        // The words the recorder ran with after the program's own path, which is `program` (of
        // the search path's folder when it has no "/"), and the prefix it was given; "<none>".
        std::function<std::string(const Machine&)> program;
        std::function<Words(const Machine&, const std::string& game)> words;
        std::function<std::string(const Machine&)> prefix;
    };
    const auto none = [](const Machine&) { return std::string("<none>"); };
    const auto onPath = [](const char* name) {
        return [name](const Machine& machine) { return machine.bin + "/" + name; };
    };
    const auto steamRun = [](const Machine&, const std::string&) {
        return Words{"steam://rungameid/4100"};
    };
    const auto flatpakSteamRun = [](const Machine&, const std::string&) {
        return Words{"run", "com.valvesoftware.Steam", "steam://rungameid/4100"};
    };
    const auto exe = [](const Machine&, const std::string& game) {
        return Words{game + "/vantor3.exe"};
    };
    const auto bottlesRun = [](const Machine&, const std::string& game) {
        return Words{"run", "-b", "Gravix 3", "-e", game + "/vantor3.exe"};
    };
    const Case cases[] = {
        {.label = "Steam, the folder picked in its library",
         .install = [](const Machine& m) { return m.SteamGame(m.steamLibrary); },
         .onPath = {"steam", "flatpak", "xdg-open", "wine"},
         .picked = true,
         .recorder = "steam",
         .program = onPath("steam"),
         .words = steamRun,
         .prefix = none},
        {.label = "Steam, found by its files, only the desktop's opener",
         .install = [](const Machine& m) { return m.SteamGame(m.steamLibrary); },
         .onPath = {"xdg-open", "wine"},
         .recorder = "xdg-open",
         .program = onPath("xdg-open"),
         .words = steamRun,
         .prefix = none},
        {.label = "Steam, only flatpak on the path",
         .install = [](const Machine& m) { return m.SteamGame(m.steamLibrary); },
         .onPath = {"flatpak", "xdg-open", "wine"},
         .recorder = "flatpak",
         .program = onPath("flatpak"),
         .words = flatpakSteamRun,
         .prefix = none},
        {.label = "Flatpak Steam's library, a Steam outside too",
         .install = [](const Machine& m) { return m.SteamGame(m.flatpakSteamLibrary); },
         .onPath = {"steam", "flatpak", "wine"},
         .recorder = "flatpak",
         .program = onPath("flatpak"),
         .words = flatpakSteamRun,
         .prefix = none},
        {.label = "Steam not installed: its Proton build's own wine in the app's prefix",
         .install =
             [](const Machine& m) {
                 m.Proton(m.steamLibrary);
                 return m.SteamGame(m.steamLibrary);
             },
         .onPath = {"wine"},
         .recorder = "proton",
         .program =
             [](const Machine& m) {
                 return m.steamLibrary + "/steamapps/common/Proton 8.0/files/bin/wine";
             },
         .words = exe,
         .prefix = [](const Machine& m) { return Machine::SteamPrefix(m.steamLibrary); }},
        {.label = "Lutris",
         .install = [](const Machine& m) { return m.LutrisGame(); },
         .onPath = {"lutris", "wine"},
         .recorder = "lutris",
         .program = onPath("lutris"),
         .words = [](const Machine&,
                     const std::string&) { return Words{"lutris:rungame/gravix-3"}; },
         .prefix = none},
        {.label = "Lutris not installed: its runner's wine in its prefix",
         .install = [](const Machine& m) { return m.LutrisGame(); },
         .onPath = {"wine"},
         .recorder = "runner",
         .program = [](const Machine& m) { return m.lutrisWine; },
         .words = exe,
         .prefix = [](const Machine& m) { return m.lutrisPrefix; }},
        {.label = "Bottles",
         .install = [](const Machine& m) { return Machine::BottledGame(m.bottle); },
         .onPath = {"bottles-cli", "flatpak", "wine"},
         .recorder = "bottles-cli",
         .program = onPath("bottles-cli"),
         .words = bottlesRun,
         .prefix = none},
        {.label = "Flatpak Bottles, a bottles-cli outside too",
         .install = [](const Machine& m) { return Machine::BottledGame(m.flatpakBottle); },
         .onPath = {"bottles-cli", "flatpak", "wine"},
         .recorder = "flatpak",
         .program = onPath("flatpak"),
         .words =
             [](const Machine&, const std::string& game) {
                 return Words{"run",
                              "--command=bottles-cli",
                              "com.usebottles.bottles",
                              "run",
                              "-b",
                              "Gravix 3",
                              "-e",
                              game + "/vantor3.exe"};
             },
         .prefix = none},
        {.label = "Heroic: the wine its game file names, in its prefix",
         .install = [](const Machine& m) { return m.HeroicGame(); },
         .onPath = {"wine"},
         .recorder = "heroic",
         .program = [](const Machine& m) { return m.heroicWine; },
         .words = exe,
         .prefix = [](const Machine& m) { return m.heroicPrefix; }},
        {.label = "plain Wine",
         .install = [](const Machine& m) { return Machine::GameInPrefix(m.home + "/.wine"); },
         .onPath = {"wine", "steam", "lutris"},
         .recorder = "wine",
         .program = onPath("wine"),
         .words = exe,
         .prefix = [](const Machine& m) { return m.home + "/.wine"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const Machine machine;
        const std::string game = test.install(machine);
        machine.OnPath(test.onPath);
        const fakes::ProgramResult result =
            machine.Run(test.picked ? std::vector<std::string>{"launch", "--game-folder", game}
                                    : std::vector<std::string>{"launch"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        Words run = {Canonical(game), test.prefix(machine), test.program(machine)};
        const Words words = test.words(machine, game);
        run.insert(run.end(), words.begin(), words.end());
        EXPECT_EQ(machine.programs.Records(test.recorder), std::vector<Words>{run});
    }
}

// Inside the prefix Steam keeps for a game, only the Proton build Steam runs it with may run: with
// no Steam and no such build, the start is refused, saying what to install, and nothing runs.
TEST(LaunchTest, AGameOfSteamsWithoutSteamOrItsProtonBuildIsRefusedSayingWhatToInstall) {
    const Machine machine;
    const std::string game = machine.SteamGame(machine.steamLibrary);
    machine.OnPath({"wine"});
    const fakes::ProgramResult result = machine.Run({"launch", "--game-folder", game});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot start \"" + game +
                              "/vantor3.exe\": Permission denied; a game of Steam's library "
                              "starts through Steam, which is not installed: install steam (or "
                              "the Flatpak com.valvesoftware.Steam); a wine other than its Proton "
                              "build's would change the prefix Steam keeps for it\n");
    EXPECT_EQ(machine.programs.Records("wine", 0), std::vector<Words>{});
}

TEST(LaunchTest, WithoutAGameFolderLaunchSaysSoAndStartsNothing) {
    const Machine machine;
    machine.OnPath({"wine", "steam"});
    const fakes::ProgramResult result = machine.Run({"launch"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no game folder is stored or found"), std::string::npos)
        << result.err;
    EXPECT_EQ(machine.programs.Records("wine", 0), std::vector<Words>{});
    EXPECT_EQ(machine.programs.Records("steam", 0), std::vector<Words>{});
}

// Steam often installs a game without running its installer: its folder, named by the app's
// manifest in another case than the disk's, is found with no entry in any prefix, and game-folder
// tells where each install it found came from.
TEST(LaunchTest, GameFolderTellsWhereEachInstallFoundCameFrom) {
    const Machine machine;
    const std::string library = machine.steamLibrary;
    machine.SteamGame(library, "GRVX3", "Grvx3");
    // The folder as the disk spells it.
    const std::string steamGame = library + "/steamapps/common/Grvx3";
    std::filesystem::rename(library + "/steamapps/common/Grvx3/vantor3.exe",
                            library + "/steamapps/common/Grvx3/VANTOR3.EXE");
    const std::string steamWords = "Steam library " + library + ", app 4100";

    fakes::ProgramResult found = machine.Run({"game-folder"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, steamGame + "\n");
    EXPECT_EQ(found.err, "from: " + steamWords + "\n");
    // It is Steam's to start.
    machine.OnPath({"steam"});
    const fakes::ProgramResult launch = machine.Run({"launch"});
    EXPECT_EQ(launch.status, 0) << launch.err;
    EXPECT_EQ(machine.programs.Records("steam"),
              (std::vector<Words>{{Canonical(steamGame), "<none>", machine.bin + "/steam",
                                   "steam://rungameid/4100"}}));

    // A prefix's entry comes first, as it did before; the Steam install is still listed.
    const std::string wineGame = Machine::GameInPrefix(machine.home + "/.wine");
    found = machine.Run({"game-folder"});
    EXPECT_EQ(found.out, wineGame + "\n");
    EXPECT_EQ(found.err, "from: Wine prefix " + machine.home + "/.wine\nalso: " + steamGame + " (" +
                             steamWords + ")\n");

    // A stored folder comes before all that were found.
    const std::string lutrisGame = machine.LutrisGame();
    ASSERT_EQ(machine.Run({"game-folder", lutrisGame}).status, 0);
    found = machine.Run({"game-folder"});
    EXPECT_EQ(found.out, lutrisGame + "\n");
    EXPECT_EQ(found.err, "from: stored\nalso: " + wineGame + " (Wine prefix " + machine.home +
                             "/.wine)\nalso: " + steamGame + " (" + steamWords + ")\n");
    const fakes::ProgramResult json = machine.Run({"game-folder", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out, "{\"folder\": \"" + lutrisGame +
                            "\", \"source\": \"stored\",\n \"installs\": [\n  {\"folder\": \"" +
                            lutrisGame + "\", \"source\": \"stored\"},\n  {\"folder\": \"" +
                            wineGame + "\", \"source\": \"Wine prefix " + machine.home +
                            "/.wine\"},\n  {\"folder\": \"" + steamGame + "\", \"source\": \"" +
                            steamWords + "\"}\n ]}\n");

    // Without the stored folder, the Lutris game's prefix names its game.
    std::filesystem::remove_all(machine.home + "/.config/grvx3-soundtrack-editor");
    std::filesystem::remove_all(machine.home + "/.wine");
    found = machine.Run({"game-folder"});
    EXPECT_EQ(found.out, lutrisGame + "\n");
    EXPECT_EQ(found.err, "from: Lutris game gravix-3 (prefix " + machine.lutrisPrefix +
                             ")\nalso: " + steamGame + " (" + steamWords + ")\n");
}

}  // namespace
