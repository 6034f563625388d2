// The desktop's default player for MP3 audio: which entry xdg-mime's answer names, in which data
// folder, and the line that starts it on a music file.
#include "host/posix/XdgDesktopPlayer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/Processes.h"
#include "fakes/RecordingPrograms.h"
#include "fakes/ScratchFolder.h"
#include "host/WindowsCommandLine.h"
#include "host/posix/PosixProgramStarter.h"

namespace {

using fakes::ScratchFolder;
using Words = std::vector<std::string>;

// Builds a small desktop in a scratch folder, with a search path, a home and two system data
// folders, and checks the line XdgDesktopPlayer gives for a music file. A shell script stands in
// for xdg-mime and names an entry, the entry's Exec line gives the program and its arguments, and
// the line is split back into words for comparison. Entries and scripts have to be in place before
// the line is asked for. Most checks stop at the words; the last test also starts the player from
// its line.
class DesktopPlayerTest : public ::testing::Test {
protected:
    DesktopPlayerTest() {
        for (const std::string& made : {bin, userData, firstData, secondData}) {
            std::filesystem::create_directories(made);
        }
    }

    // An xdg-mime that answers only the query for MP3 audio, with `answer`, and exits `status`.
    void MakeXdgMime(const std::string& answer, int status = 0) const {
        // The answer goes through a file and cat, so a missing newline or an odd character reaches
        // the reader unchanged, with no quoting in the script.
        ScratchFolder::Put(folder.In("answer"), answer);
        MakeScript(bin + "/xdg-mime", "[ \"$*\" = 'query default audio/mpeg' ] || exit 9\ncat '" +
                                          folder.In("answer") + "'\nexit " +
                                          std::to_string(status) + "\n");
    }
    static void MakeScript(const std::string& path, const std::string& body) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ScratchFolder::Put(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    // The body follows the group's header, so its Exec or Hidden line belongs to [Desktop Entry].
    // The name may hold a subfolder: "vendor/player.desktop" also creates applications/vendor.
    static void MakeEntry(const std::string& dataFolder, const std::string& name,
                          const std::string& body) {
        const std::string path = dataFolder + "/applications/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ScratchFolder::Put(path, "[Desktop Entry]\nType=Application\nName=Player\n" + body);
    }

    // The relative folder in the middle of the list must not stop the search: entries in
    // secondData are found only by going past it.
    host::XdgDesktopPlayer Desktop(std::chrono::milliseconds bound = std::chrono::seconds(3)) {
        return host::XdgDesktopPlayer(bin, folder.In("home"), userData,
                                      firstData + ":relative/share:" + secondData, bound);
    }
    // The words the desktop's line gives, read as the program starter reads them.
    Words WordsFor(const std::string& file) {
        // An empty line has to split into no words, since the cases without a player expect an
        // empty list.
        return host::SplitCommandLine(Desktop().CommandLineFor(file), {file});
    }

    // Declared first because members are initialised in order of declaration and the paths below
    // are made from it.
    ScratchFolder folder;
    const std::string bin = folder.In("bin");
    const std::string userData = folder.In("home/.local/share");
    const std::string firstData = folder.In("usr/local/share");
    const std::string secondData = folder.In("usr/share");
    const std::string song = folder.In("game/data/music/orbit.mus");
};

TEST_F(DesktopPlayerTest, TheAnswersEntryIsFoundInTheFirstDataFolderThatHasIt) {
    // Stands in the search path for all the cases, as the clearing between them removes only the
    // applications folders.
    MakeScript(bin + "/bare-player", "exit 0\n");
    struct Entry {
        std::string folder, name, body;
    };
    struct Case {
        const char* name;
        std::string answer;
        std::vector<Entry> entries;
        Words words;  // empty: the desktop names no player
    };
    // The ids are looked up as file names, except that a dash may stand for a subfolder:
    // "vendor-player.desktop" is found as vendor/player.desktop. A hidden or unusable entry in the
    // user's folder ends the search with no player, although secondData holds a good one. An
    // answer without a newline counts here because the script ends by itself.
    const Case cases[] = {
        {"a system entry",
         "player.desktop\n",
         {{secondData, "player.desktop", "Exec=/opt/player --play %U\n"}},
         {"/opt/player", "--play", song}},
        {"the user's entry over the system's",
         "player.desktop\n",
         {{userData, "player.desktop", "Exec=/home/player %f\n"},
          {firstData, "player.desktop", "Exec=/opt/player %f\n"}},
         {"/home/player", song}},
        {"the earlier system folder first",
         "player.desktop",
         {{firstData, "player.desktop", "Exec=/first %f\n"},
          {secondData, "player.desktop", "Exec=/second %f\n"}},
         {"/first", song}},
        {"an id in a vendor's subfolder",
         "vendor-player.desktop\n",
         {{secondData, "vendor/player.desktop", "Exec=/vendor/player %U\n"}},
         {"/vendor/player", song}},
        {"the first of several ids",
         "one.desktop;two.desktop;\n",
         {{secondData, "one.desktop", "Exec=/one %U\n"},
          {secondData, "two.desktop", "Exec=/two %U\n"}},
         {"/one", song}},
        {"a bare program from the search path",
         "player.desktop\n",
         {{secondData, "player.desktop", "Exec=bare-player %U\n"}},
         {bin + "/bare-player", song}},
        {"a bare program that is nowhere stays bare",
         "player.desktop\n",
         {{secondData, "player.desktop", "Exec=missing-player %U\n"}},
         {"missing-player", song}},
        {"the user's hidden entry hides the system's",
         "player.desktop\n",
         {{userData, "player.desktop", "Hidden=true\n"},
          {secondData, "player.desktop", "Exec=/opt/player %U\n"}},
         {}},
        {"an entry that cannot be read as a start",
         "player.desktop\n",
         {{secondData, "player.desktop", "Exec=/opt/player %Z\n"}},
         {}},
        {"an entry that would put the file into a shell's command",
         "player.desktop\n",
         {{userData, "player.desktop", "Exec=/bin/sh -c \"/opt/player %f\"\n"},
          {secondData, "player.desktop", "Exec=/opt/player %U\n"}},
         {}},
        {"an id found nowhere", "elsewhere.desktop\n", {}, {}},
        {"no answer", "", {}, {}},
        {"an answer that is no id", "../../etc/passwd\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& data : {userData, firstData, secondData}) {
            // Without this an earlier case's entry could answer: the /home/player entry of the
            // second case would win over /first in the third.
            std::filesystem::remove_all(data + "/applications");
        }
        for (const Entry& entry : c.entries) {
            MakeEntry(entry.folder, entry.name, entry.body);
        }
        MakeXdgMime(c.answer);
        EXPECT_EQ(WordsFor(song), c.words);
    }
}

TEST_F(DesktopPlayerTest, NoXdgMimeOrAFailedQueryNamesNoPlayer) {
    // The entry is good from the start, so only xdg-mime can make the line empty.
    MakeEntry(secondData, "player.desktop", "Exec=/opt/player %U\n");
    EXPECT_EQ(Desktop().CommandLineFor(song), "");
    // The right id is still printed, but exit status 4 must make it worthless; the same answer
    // with status 0 then gives a line.
    MakeXdgMime("player.desktop\n", 4);
    EXPECT_EQ(Desktop().CommandLineFor(song), "");
    MakeXdgMime("player.desktop\n", 0);
    EXPECT_NE(Desktop().CommandLineFor(song), "");
}

TEST_F(DesktopPlayerTest, AnXdgMimeThatHangsIsEndedAtTheBoundAndItsWholeLineCounts) {
    MakeEntry(secondData, "player.desktop", "Exec=/opt/player %U\n");
    // The script writes both ids to a ".part" file and renames it, so a reader finds either both
    // or none.
    const std::string pids = folder.In("pids");
    // Each starts a child that would outlive it, and writes its own and the child's process ids.
    const std::string child =
        "sleep 60 &\necho $$ $! >'" + pids + ".part' && mv '" + pids + ".part' '" + pids + "'\n";
    struct Case {
        const char* name;
        std::string body;
        Words words;  // empty: the desktop names no player
    };
    // In the first case the shell and its child hold the output open, so its end never comes
    // before the bound. In the second the output ends at once while the process stays. Without its
    // newline, "player.desktop" may be only part of an id, so it is not used.
    const Case cases[] = {
        {"a line, then it lives on with its output open",
         "echo player.desktop\n" + child + "sleep 60\n",
         {"/opt/player", song}},
        {"a line, then it closes its output and lives on",
         "echo player.desktop\nexec >&-\n" + child + "sleep 60\n",
         {"/opt/player", song}},
        {"a line cut short", "printf player.desktop\n" + child + "sleep 60\n", {}},
        {"nothing, and it closes its output and lives on", "exec >&-\n" + child + "sleep 60\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that the ids of the case before are not taken for this one's.
        ScratchFolder::Put(pids, "");
        MakeScript(bin + "/xdg-mime", c.body);
        const auto begun = std::chrono::steady_clock::now();
        const Words words = host::SplitCommandLine(
            Desktop(std::chrono::milliseconds(500)).CommandLineFor(song), {song});
        // The bound is 500 ms, which leaves a second for a slow machine and is still far below the
        // script's sleep of 60 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(1500));
        EXPECT_EQ(words, c.words);
        // Nothing that xdg-mime started outlives the hand-off.
        const std::vector<pid_t> started = fakes::PidsIn(pids, 2);
        // With fewer ids the next check would say nothing about the process left out.
        ASSERT_EQ(started.size(), 2u);
        // Two seconds is too short for the sleeps to run out, so the processes must have been
        // ended.
        EXPECT_TRUE(fakes::AllEndWithin(started, std::chrono::seconds(2)));
    }
}

TEST_F(DesktopPlayerTest, AnEntryThatIsNoOrdinaryFileOrTooLargeIsPassedOver) {
    MakeXdgMime("player.desktop\n");
    // mkfifo creates no parent folders.
    std::filesystem::create_directories(userData + "/applications");
    ASSERT_EQ(::mkfifo((userData + "/applications/player.desktop").c_str(), 0600), 0);
    // The Exec line comes before 1,048,576 filling bytes, so reading just the beginning would
    // wrongly give /large. The "#" makes the filling a comment, which leaves size as the reason to
    // pass the entry over.
    MakeEntry(firstData, "player.desktop", "Exec=/large %U\n" + std::string(1 << 20, '#'));
    MakeEntry(secondData, "player.desktop", "Exec=/opt/player %U\n");
    // A FIFO, opened to be read, would wait for a writer that never comes.
    EXPECT_EQ(WordsFor(song), (Words{"/opt/player", song}));
}

TEST_F(DesktopPlayerTest, TheStartedPlayerGetsTheFileAsOneArgumentWithoutAShell) {
    fakes::RecordingPrograms programs(folder.In("records"));
    // The blank in the folder's name makes the quotes in the Exec line below necessary.
    const std::string player = folder.In("opt/My Player/player");
    programs.Make(player, "player");
    MakeEntry(secondData, "player.desktop", "Exec=\"" + player + "\" --enqueue %U\n");
    MakeXdgMime("player.desktop\n");
    // Blanks, quotes, a "%" and what a shell would run stay one plain argument.
    const std::string file = folder.In("game/My \"Music\" 100% $(touch pwned)/`x`.mus");
    host::PosixProgramStarter starter(bin);
    starter.Start(Desktop().CommandLineFor(file), 2, {file});
    // Exactly one record of three words: the player ran once, and the file's name was neither
    // split nor expanded.
    EXPECT_EQ(programs.Records("player"), (std::vector<Words>{{player, "--enqueue", file}}));
    EXPECT_FALSE(std::filesystem::exists(folder.In("pwned")));
}

}  // namespace
