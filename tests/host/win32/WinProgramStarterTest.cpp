/*
 * Starts a small recording program through host::WinProgramStarter and compares what that program
 * was handed with what the test asked for. The fixture names a records folder in an environment
 * variable that the started program inherits; each run leaves one record there, which Records()
 * waits for and splits into a Started. Start does not wait for the program, so a test has to go
 * through Records() before it compares, and tests that check run after run must clear the folder
 * in between, or an old record would end the next wait. Failed starts are judged by the text of
 * the StartError.
 */
#include "host/win32/WinError.h"
#include "host/win32/WinProgramStarter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/StartError.h"

namespace {

using fakes::ScratchFolder;
using std::chrono::steady_clock;

// The test's own current folder, which a program started without a working folder shares.
std::string CurrentFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryA(sizeof path, path);
    // With too small a buffer the call answers the size it needs and no usable path: a folder of
    // 300 characters gives 301, which is not below MAX_PATH (260), so the answer is an empty
    // string.
    return std::string(path, length < sizeof path ? length : 0);
}

// What one run of the recording program got: its command line, its window's show command and
// the folder it started in.
struct Started {
    std::string commandLine;
    std::string show;
    // An expected run that leaves the folder out, such as {line, "2"}, therefore demands that the
    // program started in the test's own current folder.
    std::string folder = CurrentFolder();
    // Gives the sorting in Records() and in the tests one common order: command line first, then
    // show command, then folder.
    bool operator<(const Started& other) const {
        return std::tie(commandLine, show, folder) <
               std::tie(other.commandLine, other.show, other.folder);
    }
    bool operator==(const Started& other) const = default;
};

// GoogleTest finds this by its name and signature when a comparison fails. PrintToString quotes
// and escapes the texts, so tabs and bytes outside ASCII stay visible.
void PrintTo(const Started& run, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(run.commandLine) << ", show " << run.show << ", in "
         << ::testing::PrintToString(run.folder) << "}";
}

// The folder of the test program, where the recording program is built beside it.
std::string OwnFolder() {
    char path[MAX_PATH] = {};
    // A null module stands for the running executable itself.
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string file(path, length);
    // Cuts at the last separator of either kind: "C:\build\tests.exe" becomes "C:\build", without
    // a trailing "\".
    return file.substr(0, file.find_last_of("\\/"));
}

// Wine, unlike Windows, puts quotes around an unquoted program path with blanks before it hands
// the command line over; what it starts is the same.
bool UnderWine() {
    // ntdll is loaded in every Windows process, so its handle is only looked up and needs no
    // release. Wine's ntdll exports wine_get_version and that of Windows does not.
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class WinProgramStarterTest : public ::testing::Test {
protected:
    WinProgramStarterTest() {
        // The recording program does not create this folder, so it has to exist before the first
        // start.
        std::filesystem::create_directories(records);
        ::SetEnvironmentVariableA("GRVX3_RECORD_FOLDER", records.c_str());
        ::SetEnvironmentVariableA("GRVX3_GO_FILE", nullptr);
    }
    // The variables belong to the whole process, so they are removed again before another test can
    // pass them on to a program.
    ~WinProgramStarterTest() override {
        ::SetEnvironmentVariableA("GRVX3_RECORD_FOLDER", nullptr);
        ::SetEnvironmentVariableA("GRVX3_GO_FILE", nullptr);
    }

    // The records of `count` runs, sorted, once they are all there (or after 20 s).
    std::vector<Started> Records(std::size_t count = 1) const {
        // A steady clock keeps the limit right even if the system time is changed meanwhile.
        const auto deadline = steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> files;
        for (;;) {
            files.clear();
            for (const std::string& name : ScratchFolder::Names(records)) {
                // The program writes a ".part" file first and renames it when it is complete, so a
                // name ending in ".record" is never half written.
                if (name.ends_with(".record")) {
                    files.push_back(name);
                }
            }
            // At the deadline the runs found so far are returned, and the caller's comparison
            // fails instead of hanging. More files than `count` are returned too, so a surplus run
            // seen here is not hidden.
            if (files.size() >= count || steady_clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<Started> runs;
        for (const std::string& file : files) {
            const std::string text = ScratchFolder::Read(records + "\\" + file);
            const std::size_t end = text.find('\0');
            // Each search runs only if the one before found its NUL, because npos + 1 wraps to 0
            // and would search from the front again. For "a.exe x", NUL, "1", NUL, "C:\w", NUL the
            // three positions are 7, 9 and 14, which gives the show command one character at 8 and
            // the folder four characters at 10.
            const std::size_t showEnd = end == std::string::npos ? end : text.find('\0', end + 1);
            const std::size_t folderEnd =
                showEnd == std::string::npos ? showEnd : text.find('\0', showEnd + 1);
            // A record that lacks one of its three NULs stays in the result with a mark, so the
            // comparison fails and shows its text.
            if (folderEnd == std::string::npos) {
                runs.push_back({text, "<cut short>", ""});
                continue;
            }
            runs.push_back({text.substr(0, end), text.substr(end + 1, showEnd - end - 1),
                            text.substr(showEnd + 1, folderEnd - showEnd - 1)});
        }
        // The files are named by process id, which says nothing about the order of the starts.
        std::sort(runs.begin(), runs.end());
        return runs;
    }

    // Meant for the moment after Records() has seen the run: the rename is the last thing the
    // program does with files, so it puts nothing more here.
    void ClearRecords() const {
        std::filesystem::remove_all(records);
        std::filesystem::create_directories(records);
    }

    // Has to be declared before `records`, which is built from its path.
    ScratchFolder folder;
    const std::string records = folder.Path() + "\\records";
    // GRVX3_RECORD_START is the recording program's file name, given by the build.
    const std::string program = OwnFolder() + "\\" + GRVX3_RECORD_START;
    host::WinProgramStarter starter;
};

TEST_F(WinProgramStarterTest, TheProgramGetsTheCommandLineUnchangedAndTheWindowStyle) {
    // The game's folder may hold blanks; its path is started unquoted, as the system reads it.
    const std::string game = folder.Path() + "\\My Games\\GRVX3\\vantor3.exe";
    std::filesystem::create_directories(folder.Path() + "\\My Games\\GRVX3");
    // The copy records like the original, but from a path with a blank in it and under the game's
    // file name.
    std::filesystem::copy_file(program, game);
    const std::string name = std::filesystem::path(program).filename().string();
    // The name without its extension, for the case in which the system has to add ".exe".
    const std::string stem = std::filesystem::path(program).stem().string();
    const std::string readme = " \"" + folder.Path() + "\\readme.txt\"";
    const std::string quotedGame = UnderWine() ? "\"" + game + "\"" : game;
    struct Case {
        std::string line;
        int style;
        // Defaults to the line itself, so only the cases where Wine may add quotes state something
        // else.
        std::string handedOver = line;
    };
    const Case cases[] = {
        {"\"" + program + "\"", host::kNormalFocus},
        {"\"" + program + "\" -window \"a b\"", host::kMinimizedFocus},
        {program + "  a\t\"b  c\" \"\" \\\"x\\", host::kNormalFocus},
        {game, host::kNormalFocus, quotedGame},
        {game + readme, host::kMinimizedFocus, quotedGame + readme},
        // A bare name is found by the system's search, which looks first in the tool's folder and
        // adds ".exe" where the name has no extension.
        {name + " x", host::kNormalFocus},
        {stem + " \"y z\"", host::kMinimizedFocus},
    };
    for (const Case& test : cases) {
        starter.Start(test.line, test.style);
        // The program reports its show command in decimal, hence to_string. The folder is left
        // out, so the run must also have started in the test's current folder.
        EXPECT_EQ(Records(), (std::vector<Started>{{test.handedOver, std::to_string(test.style)}}))
            << test.line;
        ClearRecords();
    }
}

TEST_F(WinProgramStarterTest, TheProgramRunsInTheWorkingFolderItIsGiven) {
    const std::string gameFolder = folder.Path() + "\\My Games\\GRVX3";
    const std::string game = gameFolder + "\\vantor3.exe";
    std::filesystem::create_directories(gameFolder);
    std::filesystem::copy_file(program, game);
    // Quoted, so the line arrives the same under Wine and Windows and needs no second expected
    // form.
    const std::string line = "\"" + game + "\"";
    struct Case {
        std::string workingFolder;
        std::string startedIn;
    };
    const Case cases[] = {
        {gameFolder, gameFolder},
        {folder.Path(), folder.Path()},
        // Without a working folder the program shares the tool's.
        {"", CurrentFolder()},
    };
    // If the test already ran in the game's folder, the first case would pass even with the
    // working folder ignored.
    ASSERT_NE(CurrentFolder(), gameFolder);
    for (const Case& test : cases) {
        starter.Start(line, host::kNormalFocus, {game}, test.workingFolder);
        // "1" is host::kNormalFocus as the program records it.
        EXPECT_EQ(Records(), (std::vector<Started>{{line, "1", test.startedIn}}))
            << test.workingFolder;
        ClearRecords();
    }
}

TEST_F(WinProgramStarterTest, AWorkingFolderThatCannotBeEnteredFailsTheStartNamingIt) {
    const std::string aFile = folder.Path() + "\\a file";
    ScratchFolder::Put(aFile, "");
    const std::string line = "\"" + program + "\"";
    // Three kinds of unusable folder: one that is missing, one whose parent is missing too, and a
    // path that names a file.
    for (const std::string& workingFolder :
         {folder.Path() + "\\gone", folder.Path() + "\\gone\\deeper", aFile}) {
        try {
            starter.Start(line, host::kNormalFocus, {}, workingFolder);
            ADD_FAILURE() << "started in: " << workingFolder;
        } catch (const host::StartError& error) {
            const std::string message = error.what();
            const std::string named =
                "Cannot start \"" + program + "\" in \"" + workingFolder + "\": ";
            EXPECT_EQ(message.rfind(named, 0), 0u) << message;
            // Something must follow the colon: the message may not end without a reason.
            EXPECT_GT(message.size(), named.size()) << message;
        }
    }
    EXPECT_EQ(ScratchFolder::Names(records), std::vector<std::string>{});
}

TEST_F(WinProgramStarterTest, TheSystemsReasonNamesTheFileThatIsNoProgram) {
    std::filesystem::create_directories(folder.Path() + "\\My Games");
    const std::string files[] = {
        folder.Path() + "\\x.exe",
        folder.Path() + "\\My Games\\vantor3.exe",
    };
    for (const std::string& file : files) {
        // The file exists and has the right extension, so the search for it succeeds and the
        // system refuses it only for its contents.
        ScratchFolder::Put(file, "just text, no program");
        try {
            starter.Start("\"" + file + "\"", host::kNormalFocus, {file});
            ADD_FAILURE() << "started: " << file;
        } catch (const host::StartError& error) {
            const std::string message = error.what();
            const std::string named = "Cannot start \"" + file + "\": ";
            // An ASSERT, because the substr below throws when the message is shorter than `named`.
            ASSERT_EQ(message.rfind(named, 0), 0u) << message;
            const std::string reason = message.substr(named.size());
            // The system's text for this error has the placeholder %1 where the file's name
            // belongs; it must have been filled in.
            EXPECT_EQ(reason.find("%1"), std::string::npos) << message;
            // Searched in the reason alone, since the opening of the message holds the path in any
            // case.
            EXPECT_NE(reason.find(file), std::string::npos) << message;
        }
    }
    EXPECT_EQ(ScratchFolder::Names(records), std::vector<std::string>{});
}

TEST_F(WinProgramStarterTest, HostileFileNamesArriveExactlyAndRunNothing) {
    // The names with a redirection aim at this file. If the line went through a command
    // interpreter on its way, the file could appear.
    const std::string marker = folder.Path() + "\\injected";
    const std::string names[] = {
        folder.Path() + "\\My Music\\track one.mus",
        folder.Path() + "\\semi; echo x > " + marker + ";.mus",
        folder.Path() + "\\and && echo x > " + marker + " && .mus",
        folder.Path() + "\\amp & echo x > " + marker + " & .mus",
        folder.Path() + "\\sub $(echo x > " + marker + ").mus",
        folder.Path() + "\\tick `echo x > " + marker + "`.mus",
        folder.Path() + "\\pipe | echo x > " + marker + " | .mus",
        folder.Path() + "\\%1 and %2 %PATH% %%.mus",
        folder.Path() + "\\quote\" \"d \"\" name\\\" .mus",
        folder.Path() + "\\caret ^& echo x > " + marker + ".mus",
        folder.Path() + "\\\xE9\xFF\xFE latin-1 \xC4.mus",
    };
    std::vector<Started> expected;
    for (const std::string& name : names) {
        // The name goes between the quotes unescaped, even where it holds quotes itself: what is
        // compared is the raw command line, not how a program would split it into arguments.
        const std::string line = "\"" + program + "\" \"" + name + "\"";
        starter.Start(line, host::kMinimizedFocus, {name});
        // "2" is host::kMinimizedFocus as recorded.
        expected.push_back({line, "2"});
    }
    // All programs are started before any record is read and may finish in any order, so both
    // sides are sorted by the same operator.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Records(std::size(names)), expected);
    // Looked at only after the records have been compared, so the programs have had their time to
    // run.
    EXPECT_FALSE(ScratchFolder::Exists(marker));
}

TEST_F(WinProgramStarterTest, ReturnsWhileTheProgramStillRuns) {
    const std::string go = folder.Path() + "\\go";
    ::SetEnvironmentVariableA("GRVX3_GO_FILE", go.c_str());

    starter.Start("\"" + program + "\" waiting", host::kNormalFocus);
    // The program records nothing before the go file exists, so Start cannot have waited for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Taken before the go file is written, since a record is legitimate from then on. Had Start
    // waited, the program would have given up its own wait after 20 s and its record would be in
    // this list.
    const std::vector<std::string> early = ScratchFolder::Names(records);
    ScratchFolder::Put(go, "");

    EXPECT_EQ(early, std::vector<std::string>{});
    // The record that comes after the go file proves that the program really was started and
    // waiting.
    EXPECT_EQ(Records(), (std::vector<Started>{{"\"" + program + "\" waiting", "1"}}));
}

TEST_F(WinProgramStarterTest, AProgramThatCannotStartThrowsStartErrorWithTheSystemsReason) {
    const std::string missing = folder.Path() + "\\vantor3.exe";
    const std::string missingWithBlanks = folder.Path() + "\\My Games\\gone.exe";
    std::filesystem::create_directories(folder.Path() + "\\My Games");
    const std::string notAProgram = folder.Path() + "\\My Games\\text.exe";
    ScratchFolder::Put(notAProgram, "just text, no program");
    struct Case {
        std::string line;
        // The part of the line that the message must put in quotes: for "nosuchtool x" only
        // "nosuchtool", but for an unquoted path with blanks that is not found the whole line.
        std::string named;
        DWORD error;
    };
    const Case cases[] = {
        {missing, missing, ERROR_FILE_NOT_FOUND},
        {"\"" + missing + "\" -window", missing, ERROR_FILE_NOT_FOUND},
        // Unquoted, a path with blanks that names no file is named whole.
        {missingWithBlanks, missingWithBlanks, ERROR_FILE_NOT_FOUND},
        {missingWithBlanks + " -window", missingWithBlanks + " -window", ERROR_FILE_NOT_FOUND},
        {"nosuchtool x", "nosuchtool", ERROR_FILE_NOT_FOUND},
        // A file that is there but is no program is named as far as it goes.
        {notAProgram + " -window", notAProgram, ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& test : cases) {
        try {
            starter.Start(test.line, host::kNormalFocus);
            ADD_FAILURE() << "started: " << test.line;
        } catch (const host::StartError& error) {
            // The expected reason is asked from the system by its error number, so the test does
            // not depend on the language of Windows.
            const std::string reason = host::WindowsErrorText(test.error, test.named);
            // An empty reason would let a message without any explanation pass the comparison
            // below.
            ASSERT_FALSE(reason.empty());
            EXPECT_EQ(reason.find("%1"), std::string::npos) << reason;
            // The whole message is compared, so extra text or a line break at its end fails too.
            EXPECT_EQ(error.what(), "Cannot start \"" + test.named + "\": " + reason);
        }
    }
    EXPECT_EQ(ScratchFolder::Names(records), std::vector<std::string>{});
}

TEST_F(WinProgramStarterTest, ALineWithoutAProgramThrowsStartErrorNamingNone) {
    // Taken by value because the list holds plain character pointers, and each becomes a string of
    // its own.
    for (const std::string line : {"", " \t "}) {
        try {
            starter.Start(line, host::kNormalFocus);
            ADD_FAILURE() << "started: \"" << line << "\"";
        } catch (const host::StartError& error) {
            const std::string message = error.what();
            // With no program in the line, the quotes in the message stay empty.
            EXPECT_EQ(message.rfind("Cannot start \"\": ", 0), 0u) << message;
            EXPECT_GT(message.size(), std::string("Cannot start \"\": ").size()) << message;
            // Windows ends its message texts with a line break, which must not reach the user.
            EXPECT_NE(message.back(), '\n') << message;
        }
    }
}

}  // namespace
