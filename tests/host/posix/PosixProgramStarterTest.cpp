/*
 * Runs host::PosixProgramStarter on real command lines and checks what the started processes saw:
 * their words, folder, descriptors and WINEPREFIX. The programs are fake shell scripts that
 * RecordingPrograms makes under a label; a started script writes down its words, and the test
 * reads them back by that label. Start returns while the program still runs, so results come from
 * these records and not from Start itself, and tests that loop over cases clear the records
 * between runs. A start that fails is checked by the text of the StartError it throws. The later
 * tests lay out Wine prefixes on disk and check which wine, or Steam, is picked for a game in
 * them.
 */
#include "host/posix/PosixProgramStarter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/RecordingPrograms.h"
#include "fakes/ScratchFolder.h"
#include "fakes/WinePrefixFolder.h"
#include "host/StartError.h"

namespace {

using fakes::RecordingBody;
using fakes::ScratchFolder;
using Words = fakes::RecordingPrograms::Words;
using std::chrono::steady_clock;

// Turns each "/" into "\", so "/tmp/a b/x.exe" becomes "\tmp\a b\x.exe". It cannot be undone for a
// path that already holds a "\" in a name, so the tests pass it paths without one. It serves both
// to write a program the Windows way and to build the paths a Windows program should receive.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The members depend on their order: folder comes first because bin, programs and starter are
// built from paths inside it, and starter needs bin. The constructor's body runs after all of
// them, so the bin folder appears on disk after the starter was given its path but before a test
// puts programs in it.
class ProgramStarterTest : public ::testing::Test {
protected:
    ProgramStarterTest() { ::mkdir(bin.c_str(), 0700); }

    ScratchFolder folder;
    const std::string bin = folder.In("bin");
    fakes::RecordingPrograms programs{folder.In("records")};
    // The search path is the scratch bin folder in place of the machine's own, so a test decides
    // whether wine, xdg-open or notepad.exe can be found by making a fake there or leaving it out.
    host::PosixProgramStarter starter{bin};
};

TEST_F(ProgramStarterTest, StartsTheProgramTheCommandLineNames) {
    const std::string game = folder.In("My Games/GRVX3/vantor3.exe");
    programs.Make(game, "game");
    programs.Make(bin + "/tool", "tool");
    // A "\" in a Linux path is part of a folder's name.
    const std::string player = folder.In("my\\apps/play er");
    programs.Make(player, "player");
    const std::string song = folder.In("my\\music/01.mus");
    struct Case {
        std::string line;
        // The paths the tool itself wrote into the line, handed to Start beside it. They tell the
        // starter which stretches of text are whole paths, whatever blanks, quotes or "\" they
        // hold.
        Words toolPaths;
        std::string label;
        // The full word list the program should see, its own path first. A bare name is expected
        // as the path it was found at: "tool" is recorded as bin + "/tool".
        Words run;
    };
    // Quotes group and then vanish: -window "a b" arrives as the two words -window and a b, while
    // a bare "" still arrives as an empty word and is not dropped.
    const Case cases[] = {
        {"\"" + game + "\"", {}, "game", {game}},
        // Unquoted, the path holds blanks: the shortest text up to a blank that is a file.
        {game, {}, "game", {game}},
        // A program written the Windows way, without "/", has "\" between folders.
        {Backslashed(game), {}, "game", {game}},
        {"\"" + player + "\" x", {}, "player", {player, "x"}},
        {"\"" + player + "\" x", {player}, "player", {player, "x"}},
        {game + " -window \"a b\"", {}, "game", {game, "-window", "a b"}},
        {"tool x \"y z\" \"\"", {}, "tool", {bin + "/tool", "x", "y z", ""}},
        // The tool's own paths and the other arguments pass unchanged, every "\" kept.
        {R"(tool C:\music\01.mus C:\keep\me)",
         {R"(C:\music\01.mus)"},
         "tool",
         {bin + "/tool", R"(C:\music\01.mus)", R"(C:\keep\me)"}},
        {"tool \"" + song + "\" " + song, {song}, "tool", {bin + "/tool", song, song}},
    };
    for (const Case& test : cases) {
        starter.Start(test.line, host::kNormalFocus, test.toolPaths);
        EXPECT_EQ(programs.Records(test.label), std::vector<Words>{test.run}) << test.line;
        // Several cases share a label, so a record left from one would be counted in the next
        // one's comparison with a single run.
        programs.Clear();
    }
}

// The body of a fake program that records the folder it runs in, with symbolic links resolved,
// and then what it was started as.
std::string FolderRecordingBody() {
    // The text between the raw string's marks is shell source, expanded when the fake runs. pwd -P
    // answers the physical folder, which is why expectations built on this body use
    // std::filesystem::canonical: a scratch folder reached through a symbolic link would otherwise
    // not match.
    return RecordingBody(R"sh("$(pwd -P)" "$0" "$@")sh");
}

TEST_F(ProgramStarterTest, TheProgramRunsInTheWorkingFolderItIsGiven) {
    const std::string gameFolder = folder.In("My Games/GRVX3");
    const std::string game = gameFolder + "/vantor3.exe";
    programs.Make(game, "game", FolderRecordingBody());
    const std::string own = std::filesystem::current_path().string();
    // Relative to the folder the test runs in. The expected program word is that folder joined to
    // this text as it stands, with no ".." folded away: from /build, "../tmp/g.exe" should be
    // recorded as "/build/../tmp/g.exe".
    const std::string relativeGame = std::filesystem::relative(game).string();
    const std::string canonicalGameFolder = std::filesystem::canonical(gameFolder).string();
    struct Case {
        std::string line;
        std::string workingFolder;
        Words run;
    };
    const Case cases[] = {
        {"\"" + game + "\"", gameFolder, {canonicalGameFolder, game}},
        // Without a working folder the program shares the tool's.
        {"\"" + game + "\"", "", {std::filesystem::canonical(own).string(), game}},
        // A program named relative to the tool's folder is still found once the folder changes.
        {"\"" + relativeGame + "\" x",
         gameFolder,
         {canonicalGameFolder, own + "/" + relativeGame, "x"}},
    };
    for (const Case& test : cases) {
        starter.Start(test.line, host::kNormalFocus, {game}, test.workingFolder);
        EXPECT_EQ(programs.Records("game"), std::vector<Words>{test.run}) << test.line;
        programs.Clear();
    }
}

TEST_F(ProgramStarterTest, AWindowsProgramRunsThroughWineInTheWorkingFolder) {
    // The fake wine records its folder first, so one record shows both that wine was chosen for
    // the game and that it was started inside the game's folder.
    programs.Make(bin + "/wine", "wine", FolderRecordingBody());
    const std::string gameFolder = folder.In("Windows Game");
    const std::string game = gameFolder + "/vantor3.exe";
    std::filesystem::create_directories(gameFolder);
    // The length is given because the bytes hold zeros: built from the literal alone, the string
    // would end after its third byte. The leading "MZ" is how Windows executables begin, and it
    // marks this file as one for wine.
    ScratchFolder::Put(game, std::string("MZ\x90\0\3\0", 6));

    starter.Start("\"" + game + "\"", host::kNormalFocus, {game}, gameFolder);

    EXPECT_EQ(programs.Records("wine"),
              (std::vector<Words>{
                  {std::filesystem::canonical(gameFolder).string(), bin + "/wine", game}}));
}

TEST_F(ProgramStarterTest, AWorkingFolderThatCannotBeEnteredFailsTheStartNamingIt) {
    const std::string game = folder.In("game/vantor3.exe");
    programs.Make(game, "game");
    ScratchFolder::Put(folder.In("a file"), "");
    // Mode 0600 grants reading and writing but no search permission, and it is search permission
    // that entering a folder takes.
    const std::string locked = folder.In("locked");
    ::mkdir(locked.c_str(), 0600);
    struct Case {
        std::string workingFolder;
        std::string reason;
    };
    std::vector<Case> cases = {
        {folder.In("gone"), "No such file or directory"},
        {folder.In("gone/deeper"), "No such file or directory"},
        {folder.In("a file"), "Not a directory"},
    };
    // The superuser enters any folder, so only another user meets a folder without search
    // permission.
    if (::geteuid() != 0) {
        cases.push_back({locked, "Permission denied"});
    }
    for (const Case& test : cases) {
        // ADD_FAILURE records a failure without leaving the block, so the remaining cases still
        // run when a start wrongly succeeds. An exception of another type is not caught here and
        // fails the test.
        try {
            starter.Start("\"" + game + "\"", host::kNormalFocus, {game}, test.workingFolder);
            ADD_FAILURE() << "started in: " << test.workingFolder;
        } catch (const host::StartError& error) {
            EXPECT_EQ(error.what(), "Cannot start \"" + game + "\" in \"" + test.workingFolder +
                                        "\": " + test.reason);
        }
    }
    // The game itself can be started, so an empty records folder shows that the bad working folder
    // stopped it, and that it was not run in the tool's folder instead.
    EXPECT_EQ(ScratchFolder::Names(folder.In("records")), std::vector<std::string>{});
}

TEST_F(ProgramStarterTest, HostileFileNamesArriveWholeAndRunNothing) {
    const std::string player = folder.In("player dir/play er");
    programs.Make(player, "player");
    // The file that the touch commands inside the names would create. If a name passed through a
    // shell, the marker would appear; passed as a plain argument, the same text is just a file
    // name.
    const std::string marker = folder.In("injected");
    const std::string names[] = {
        folder.In("My Music/track one.mus"),
        folder.In("quote\"d \"name\" .mus"),
        folder.In("semi; touch " + marker + ";.mus"),
        folder.In("and && touch " + marker + " && .mus"),
        folder.In("sub $(touch " + marker + ").mus"),
        folder.In("tick `touch " + marker + "`.mus"),
        folder.In("pipe | touch " + marker + " #"),
        folder.In("%1 and %2 %PATH%.mus"),
        folder.In("line\nbreak\n.mus"),
        folder.In("tab\there.mus"),
        folder.In("\xFF\xFE latin-1 \xE9 .mus"),
        folder.In("-dash.mus"),
    };
    std::vector<Words> expected;
    for (const std::string& name : names) {
        // The name goes between quotes without escaping, so one that holds quotes itself makes the
        // line ambiguous: for quote"d "name" .mus the second quote mark comes in the middle of the
        // name. Listing the name as a tool path is what settles where it ends.
        starter.Start("\"" + player + "\" \"" + name + "\"", host::kMinimizedFocus, {name});
        expected.push_back({player, name});
    }
    // The players run side by side and may finish in any order, so the comparison is made in
    // sorted order and not in the order of the starts.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(programs.Records("player", std::size(names)), expected);
    EXPECT_FALSE(ScratchFolder::Exists(marker));
}

TEST_F(ProgramStarterTest, AWindowsProgramStartsThroughWineWithItsPathsInWindowsForm) {
    programs.Make(bin + "/wine", "wine");
    const std::string plain = folder.In("Windows Game/Game.EXE");
    // This one is given execute permission below and the plain one is not. Both must go through
    // wine, so the choice cannot rest on the permission alone.
    const std::string marked = folder.In("Windows Game/marked.exe");
    std::filesystem::create_directories(folder.In("Windows Game"));
    ScratchFolder::Put(plain, std::string("MZ\x90\0\3\0", 6));
    ScratchFolder::Put(marked, std::string("MZ\x90\0\3\0", 6));
    ::chmod(marked.c_str(), 0755);
    const std::string song = folder.In("My Music/song \"one\".mus");
    // Wine shows the Linux root as drive Z:, so /tmp/a.mus becomes Z:\tmp\a.mus. The form is
    // expected for the paths listed as the tool's; /quiet also starts with "/" but is not listed
    // and must arrive unchanged, and the program's own path stays in Linux form.
    const std::string songForWine = "Z:" + Backslashed(song);

    starter.Start("\"" + Backslashed(plain) + "\" \"" + song + "\" /quiet", host::kMinimizedFocus,
                  {song});
    starter.Start("\"" + marked + "\" \"" + song + "\"", host::kMinimizedFocus, {song});

    EXPECT_EQ(programs.Records("wine", 2),
              (std::vector<Words>{{bin + "/wine", plain, songForWine, "/quiet"},
                                  {bin + "/wine", marked, songForWine}}));
}

TEST_F(ProgramStarterTest, NotepadMissingShowsEachFileWithTheDesktopOpener) {
    programs.Make(bin + "/xdg-open", "opener");
    // The folder is named My\Tools, one name in Linux. Treating the "\" as a separator would hand
    // the opener a path that does not exist.
    const std::string readme = folder.In(R"(My\Tools/readme.txt)");
    const std::string other = folder.In("b.txt");

    starter.Start("notepad.exe \"" + readme + "\"", host::kNormalFocus, {readme});
    EXPECT_EQ(programs.Records("opener"), (std::vector<Words>{{bin + "/xdg-open", readme}}));

    programs.Clear();
    // Notepad is recognised in any mix of cases. Two files need two runs, since xdg-open takes one
    // file at a time, and the expected runs stand in sorted order.
    starter.Start("NotePad.EXE \"" + readme + "\" " + other, host::kNormalFocus, {readme, other});
    EXPECT_EQ(programs.Records("opener", 2),
              (std::vector<Words>{{bin + "/xdg-open", readme}, {bin + "/xdg-open", other}}));
}

TEST_F(ProgramStarterTest, NotepadOnTheSearchPathIsStartedItself) {
    // The opener is on the search path as well, so the record under "notepad" shows that a
    // notepad.exe found there wins over the opener.
    programs.Make(bin + "/xdg-open", "opener");
    programs.Make(bin + "/notepad.exe", "notepad");
    const std::string readme = folder.In(R"(back\slash readme.txt)");

    starter.Start("notepad.exe \"" + readme + "\"", host::kNormalFocus, {readme});

    EXPECT_EQ(programs.Records("notepad"), (std::vector<Words>{{bin + "/notepad.exe", readme}}));
}

TEST_F(ProgramStarterTest, AProgramThatCannotStartThrowsStartErrorWithTheReason) {
    const std::string windows = folder.In("win/game.exe");
    std::filesystem::create_directories(folder.In("win"));
    ScratchFolder::Put(windows, "MZ");
    // A script that would run if it had execute permission. Its twin in bin, "plain", checks the
    // same for a name looked up on the search path: found but not executable must read "Permission
    // denied" and not "No such file or directory".
    ScratchFolder::Put(folder.In("data.bin"), "#!/bin/sh\n");
    ScratchFolder::Put(bin + "/plain", "#!/bin/sh\n");
    // Executable, but in no format the kernel knows. execvp would pass such a file to /bin/sh; the
    // expected "Exec format error" holds the starter to reporting it instead.
    ScratchFolder::Put(folder.In("garbage"), "\x01\x02\x03\x04 not a program");
    ::chmod(folder.In("garbage").c_str(), 0755);
    ::mkdir(folder.In("folder").c_str(), 0700);
    const std::string missing = folder.In("gone/vantor3.exe");
    const std::string missingWithBlanks = folder.In("My Games/gone.exe");
    const std::string missingWithBackslash = folder.In(R"(game\one/vantor3.exe)");
    struct Case {
        std::string line;
        std::string message;
        std::vector<std::string> toolPaths = {};
    };
    // An unquoted path with blanks that matches no file is named whole, not cut at its first
    // blank. A line that is empty, all blanks or starts with "" has an empty program name and
    // still gets an ordinary error. No wine or xdg-open is made in bin here, which the last two
    // messages depend on.
    const Case cases[] = {
        {missing, "Cannot start \"" + missing + "\": No such file or directory"},
        {Backslashed(missing), "Cannot start \"" + missing + "\": No such file or directory"},
        {missingWithBlanks,
         "Cannot start \"" + missingWithBlanks + "\": No such file or directory"},
        // The tool's own path is the program whole, not read on over the blank that follows it.
        {missingWithBlanks + " x",
         "Cannot start \"" + missingWithBlanks + "\": No such file or directory",
         {missingWithBlanks}},
        {"\"" + missingWithBackslash + "\"",
         "Cannot start \"" + missingWithBackslash + "\": No such file or directory"},
        {"\"" + folder.In("no program") + "\" x",
         "Cannot start \"" + folder.In("no program") + "\": No such file or directory"},
        {"nosuchtool x", "Cannot start \"nosuchtool\": No such file or directory"},
        {"plain", "Cannot start \"plain\": Permission denied"},
        {folder.In("data.bin"),
         "Cannot start \"" + folder.In("data.bin") + "\": Permission denied"},
        {folder.In("folder"), "Cannot start \"" + folder.In("folder") + "\": Permission denied"},
        {folder.In("garbage"), "Cannot start \"" + folder.In("garbage") + "\": Exec format error"},
        {"", "Cannot start \"\": No such file or directory"},
        {" \t ", "Cannot start \"\": No such file or directory"},
        {"\"\" x", "Cannot start \"\": No such file or directory"},
        {windows, "Cannot start \"" + windows +
                      "\": Permission denied; a Windows program needs wine, which is not on the "
                      "search path"},
        {"notepad.exe \"x.txt\"",
         "Cannot start \"notepad.exe\": No such file or directory; xdg-open, which would show "
         "the file instead, is not on the search path either"},
    };
    for (const Case& test : cases) {
        try {
            starter.Start(test.line, host::kNormalFocus, test.toolPaths);
            ADD_FAILURE() << "started: " << test.line;
        } catch (const host::StartError& error) {
            EXPECT_EQ(error.what(), test.message);
        }
    }
}

TEST_F(ProgramStarterTest, ReturnsAtOnceWhileTheProgramRuns) {
    // The record is written before the sleep, so it can be read while the program is still
    // running. exec replaces the shell, and the redirection keeps the sleeper from holding the
    // test's own output open after the test ends.
    programs.Make(bin + "/sleeper", "sleeper", RecordingBody() + "exec sleep 5 >/dev/null 2>&1\n");

    const auto before = steady_clock::now();
    starter.Start("sleeper", host::kNormalFocus);
    const auto took = steady_clock::now() - before;

    // Far below the 5 s the program sleeps, so a Start that waited for its end would fail, with
    // room left for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(programs.Records("sleeper"), (std::vector<Words>{{bin + "/sleeper"}}));
}

TEST_F(ProgramStarterTest, TheProgramGetsNoDescriptorOfTheToolAndNoInput) {
    if (!ScratchFolder::Exists("/proc/self/fd")) {
        GTEST_SKIP() << "needs /proc to see a process's open descriptors";
    }
    // A descriptor opened without close-on-exec, as a library might leave one, and a standard
    // input that is a file of the tool's rather than whatever the test runner gave.
    const std::string input = folder.In("input");
    ScratchFolder::Put(input, "answer\n");
    // Kept so that the test process gets its own standard input back as soon as Start returns; the
    // started program has its own descriptors by then.
    const int savedInput = ::dup(STDIN_FILENO);
    const int inputFile = ::open(input.c_str(), O_RDONLY);
    ASSERT_GE(savedInput, 0);
    ASSERT_GE(inputFile, 0);
    // dup2 leaves close-on-exec off on the new descriptor, so 57 would pass into the program
    // unless the starter prevents it. The probe script looks for this same number.
    ASSERT_EQ(::dup2(inputFile, 57), 57);
    ASSERT_EQ(::dup2(inputFile, STDIN_FILENO), STDIN_FILENO);
    ::close(inputFile);
    // The two raw strings join into two shell words: "kept" or "closed" for descriptor 57, then
    // the target of descriptor 0. readlink runs as a process of its own, but it inherits the
    // probe's input, so its /proc/self/fd/0 names the same file.
    programs.Make(
        bin + "/probe", "probe",
        RecordingBody(R"sh("$(if [ -e /proc/self/fd/57 ]; then echo kept; else echo closed; fi)")sh"
                      R"sh( "$(readlink /proc/self/fd/0)")sh"));

    starter.Start("probe", host::kNormalFocus);
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(57);

    EXPECT_EQ(programs.Records("probe"), (std::vector<Words>{{"closed", "/dev/null"}}));
}

// The children of this process that have ended and not been collected.
std::vector<std::string> Zombies() {
    std::vector<std::string> zombies;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Processes are the entries of /proc with all-digit names; the rest, such as "self" or
        // "meminfo", are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = ScratchFolder::Read(entry.path().string() + "/stat");
        // The command name stands in parentheses and may itself hold blanks or ")", so the fields
        // are counted from the last ")". In "41 (sh) Z 40 1" it is at 6: the state is at 6 + 2,
        // and the parent's id starts at 6 + 4 and reads as 40.
        const std::size_t close = stat.rfind(')');
        // Also keeps the reads below in range: with at least close + 4 characters, the state
        // exists and strtol starts at the terminator at worst.
        if (close == std::string::npos || close + 4 > stat.size()) {
            continue;
        }
        const char state = stat[close + 2];
        const long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (state == 'Z' && parent == ::getpid()) {
            zombies.push_back(pid);
        }
    }
    return zombies;
}

TEST_F(ProgramStarterTest, NoEndedProgramStaysAZombie) {
    if (!ScratchFolder::Exists("/proc/self/stat")) {
        GTEST_SKIP() << "needs /proc to see the state of child processes";
    }
    programs.Make(bin + "/quick", "quick");
    starter.Start("quick a", host::kNormalFocus);
    starter.Start("quick b", host::kNormalFocus);
    // Both programs must have run first; otherwise an empty list of zombies would prove nothing.
    ASSERT_EQ(programs.Records("quick", 2).size(), 2u);

    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> zombies = Zombies();
    // A program writes its record before it ends, and may then be a zombie for a moment until it
    // is collected. Only one that is still there after 5 s fails the test, and the comparison
    // prints its process id.
    while (!zombies.empty() && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = Zombies();
    }
    EXPECT_EQ(zombies, std::vector<std::string>{});
}

// The body of a fake wine or steam that records its folder, the prefix it was given and its
// words.
std::string PrefixRecordingBody() {
    return RecordingBody(R"sh("$(pwd -P)" "${WINEPREFIX-<none>}" "$0" "$@")sh");
}

TEST_F(ProgramStarterTest, AGameInAPrefixStartsThereThroughSteamOrTheWineOfItsBuild) {
    const std::string home = folder.In("home");
    const std::string plain = home + "/.wine";
    const std::string steamPrefix = folder.In("library/steamapps/compatdata/220/pfx");
    const std::string proton = folder.In("library/steamapps/common/Proton 8.0");
    const std::string bottle = home + "/.local/share/bottles/bottles/Gravix";
    const std::string bottleWine = home + "/.local/share/bottles/runners/soda-7.0/bin/wine";
    for (const std::string& prefix : {plain, steamPrefix, bottle}) {
        fakes::WinePrefixFolder::Make(prefix);
        fakes::WinePrefixFolder::PutGame(prefix + "/drive_c/Games/GRVX3");
    }
    // Names the Proton build that made the prefix by a path inside it. From .../Proton
    // 8.0/files/share/fonts/ the starter has to arrive at .../Proton 8.0/files/bin/wine.
    fakes::WinePrefixFolder::PutFile(steamPrefix + "/../config_info",
                                     "8.0-5\n" + proton + "/files/share/fonts/\n");
    // The Runner line ties the bottle to its wine: soda-7.0 is the folder under runners that holds
    // bin/wine.
    fakes::WinePrefixFolder::PutFile(bottle + "/bottle.yml", "Name: Gravix\nRunner: soda-7.0\n");
    const std::string outside = folder.In("Gravix 3");
    fakes::WinePrefixFolder::PutGame(outside);
    const std::string withSteam = folder.In("bin steam");
    // Stays empty, so a search path of this folder alone offers neither steam nor wine, and the
    // Proton build's wine can be found only through the prefix.
    const std::string protonOnly = folder.In("bin none");
    ::mkdir(protonOnly.c_str(), 0700);
    programs.Make(bin + "/wine", "wine", PrefixRecordingBody());
    programs.Make(withSteam + "/steam", "steam", PrefixRecordingBody());
    programs.Make(proton + "/files/bin/wine", "proton", PrefixRecordingBody());
    programs.Make(bottleWine, "bottles", PrefixRecordingBody());
    // A starter that sets no prefix lets the test's own WINEPREFIX through, so the expected value
    // has to follow the environment the test runs in.
    const char* inherited = std::getenv("WINEPREFIX");
    host::WinePrefixes prefixes(home, "");

    struct Case {
        std::string gameFolder;
        std::string searchPath;
        std::string label;
        Words run;
    };
    const auto game = [](const std::string& prefix) { return prefix + "/drive_c/Games/GRVX3"; };
    const auto canonical = [](const std::string& path) {
        return std::filesystem::canonical(path).string();
    };
    const Case cases[] = {
        {.gameFolder = game(plain),
         .searchPath = bin + ":" + withSteam,
         .label = "wine",
         .run = {canonical(game(plain)), plain, bin + "/wine", game(plain) + "/vantor3.exe"}},
        // Steam starts its own game, when it is there to start it.
        {.gameFolder = game(steamPrefix),
         .searchPath = bin + ":" + withSteam,
         .label = "steam",
         .run = {canonical(game(steamPrefix)), inherited != nullptr ? inherited : "<none>",
                 withSteam + "/steam", "steam://rungameid/220"}},
        {.gameFolder = game(steamPrefix),
         .searchPath = protonOnly,
         .label = "proton",
         .run = {canonical(game(steamPrefix)), steamPrefix, proton + "/files/bin/wine",
                 game(steamPrefix) + "/vantor3.exe"}},
        {.gameFolder = game(bottle),
         .searchPath = bin,
         .label = "bottles",
         .run = {canonical(game(bottle)), bottle, bottleWine, game(bottle) + "/vantor3.exe"}},
        // A game in no prefix runs in the prefix the tool was given, if any.
        {.gameFolder = outside,
         .searchPath = bin,
         .label = "wine",
         .run = {canonical(outside), inherited != nullptr ? inherited : "<none>", bin + "/wine",
                 outside + "/vantor3.exe"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.gameFolder + " with " + test.searchPath);
        // The search path is fixed when a starter is built, so each case builds its own. The list
        // of prefixes is shared by pointer and is declared outside the loop, so it outlives them
        // all.
        host::PosixProgramStarter inPrefixes(test.searchPath, &prefixes);
        const std::string program = test.gameFolder + "/vantor3.exe";
        inPrefixes.Start("\"" + program + "\"", host::kNormalFocus, {program}, test.gameFolder);
        EXPECT_EQ(programs.Records(test.label), std::vector<Words>{test.run});
        programs.Clear();
    }

    // Without a list of the prefixes the prefix is the folder that holds the game's.
    starter.Start("\"" + game(plain) + "/vantor3.exe\"", host::kNormalFocus, {}, game(plain));
    EXPECT_EQ(programs.Records("wine"),
              (std::vector<Words>{
                  {canonical(game(plain)), plain, bin + "/wine", game(plain) + "/vantor3.exe"}}));
}

TEST_F(ProgramStarterTest, ASteamGameWithoutSteamOrWineTellsWhatItNeeds) {
    const std::string prefix = folder.In("library/steamapps/compatdata/220/pfx");
    fakes::WinePrefixFolder::Make(prefix);
    const std::string gameFolder = prefix + "/drive_c/GRVX3";
    fakes::WinePrefixFolder::PutGame(gameFolder);
    const std::string program = gameFolder + "/vantor3.exe";
    try {
        // This starter has no list of prefixes and its bin folder holds no programs. That the game
        // is Steam's must be told from its path or the files around it, and the message must then
        // advise installing Steam, not just any wine.
        starter.Start("\"" + program + "\"", host::kNormalFocus, {program}, gameFolder);
        ADD_FAILURE() << "started";
    } catch (const host::StartError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot start \"" + program +
                      "\": Permission denied; a game of Steam's library starts through Steam, "
                      "which is not installed: install steam (or the Flatpak "
                      "com.valvesoftware.Steam); a wine other than its Proton build's would "
                      "change the prefix Steam keeps for it");
    }
}

}  // namespace
