// How a desktop entry's Exec line becomes the program and arguments that open one file, and where
// an entry of a given id may lie.
#include "host/DesktopEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

constexpr const char* kFile = "/games/GRVX3/data/music/orbit.mus";
constexpr const char* kEntryPath = "/usr/share/applications/player.desktop";

TEST(DesktopEntryTest, ReadsTheMainGroupOnlyWithItsEscapesUndone) {
    const host::DesktopEntry entry = host::ParseDesktopEntry(
        "# a comment\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name = Music\\sPlayer\n"
        "Name[de]=Musikspieler\n"
        "Icon=player\r\n"
        "Exec=player --open \"a\\\\\\\\b\" %U\n"
        "\n"
        "[Desktop Action Enqueue]\n"
        "Exec=player --enqueue %U\n"
        "Hidden=true\n");
    EXPECT_EQ(entry.Name, "Music Player");
    EXPECT_EQ(entry.Icon, "player");
    // The string's escapes first (\\\\ to \\), then the Exec line's own quoting (\\ to \).
    EXPECT_EQ(entry.Exec, "player --open \"a\\\\b\" %U");
    EXPECT_FALSE(entry.Hidden);
    EXPECT_TRUE(host::ParseDesktopEntry("[Desktop Entry]\nHidden=true\nExec=x\n").Hidden);
    EXPECT_EQ(host::ParseDesktopEntry("Exec=outside\n[Other]\nExec=other\n").Exec, "");
}

TEST(DesktopEntryTest, ExecLinesGiveTheFileAsOneArgument) {
    struct Case {
        std::string exec;
        std::optional<Words> words;  // none: the entry starts nothing
    };
    const std::string file = kFile;
    const Case cases[] = {
        {"player %U", Words{"player", file}},
        {"player %u", Words{"player", file}},
        {"player %F", Words{"player", file}},
        {"player %f", Words{"player", file}},
        {"/opt/player/bin/player --play %f --quiet",
         Words{"/opt/player/bin/player", "--play", file, "--quiet"}},
        // A single file's code inside an unquoted word is replaced there.
        {"player --file=%f", Words{"player", "--file=" + file}},
        {"player --name=%c --url=%u", Words{"player", "--name=Music Player", "--url=" + file}},
        // No file code: the file comes last all the same.
        {"player --new-window", Words{"player", "--new-window", file}},
        // Quoting: blanks kept, escapes undone, empty quoted words kept.
        {R"("/opt/My Player/player" "a b" "q\"t" "\$x\`y\\z" "")",
         Words{"/opt/My Player/player", "a b", "q\"t", "$x`y\\z", "", file}},
        {"  player\t\t%U  ", Words{"player", file}},
        // Codes of the entry itself, and the retired ones, which come to nothing.
        {"player %i %c %k %U",
         Words{"player", "--icon", "player-icon", "Music Player", kEntryPath, file}},
        {"player %d %D %n %N %v %m %U", Words{"player", file}},
        {"player %d%n x%v %U", Words{"player", "x", file}},
        // "%%" is a "%" of the text, between quotes too.
        {"player 100%% %U", Words{"player", "100%", file}},
        {"player \"100%% a\" %%f %U", Words{"player", "100% a", "%f", file}},
        {"100%%player %U", Words{"100%player", file}},
        // Not to be started: no program, a quote left open, a code unknown or cut off.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\"\" %U", std::nullopt},
        {"player \"open %U", std::nullopt},
        {"player %x %U", std::nullopt},
        {"player %", std::nullopt},
        {"player 100% %U", std::nullopt},
        // A NUL after "%" is a code unknown like any other byte, not text that comes to nothing.
        {"%\0 %U"s, std::nullopt},
        {"player %\0 %U"s, std::nullopt},
        {"player \"a%\0\" %U"s, std::nullopt},
        // A code inside a word with quotes: a shell would read the file's name as its own text.
        {"sh -c \"mpg123 %f\"", std::nullopt},
        {"player \"%f\"", std::nullopt},
        {"player \"--file=%u\"", std::nullopt},
        {"player \"a b\"%f", std::nullopt},
        {"player \"%c\" %f", std::nullopt},
        {"player %k\"\" %f", std::nullopt},
        // A code in the program word would run the file or a field of the entry.
        {"%f", std::nullopt},
        {"%c %f", std::nullopt},
        {"/opt/%k %f", std::nullopt},
        // Lists and the icon stand only as words of their own; the file comes once at most.
        {"player --files=%F", std::nullopt},
        {"player x%U", std::nullopt},
        {"player %f%f", std::nullopt},
        {"player -i%i %f", std::nullopt},
        {"player %f %U", std::nullopt},
        {"player %u --then %u", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        host::DesktopEntry entry;
        entry.Exec = c.exec;
        entry.Name = "Music Player";
        entry.Icon = "player-icon";
        EXPECT_EQ(host::ExecArguments(entry, kEntryPath, file), c.words);
    }
}

TEST(DesktopEntryTest, AnIconCodeWithoutAnIconIsDropped) {
    host::DesktopEntry entry;
    entry.Exec = "player %i %c %U";
    EXPECT_EQ(host::ExecArguments(entry, kEntryPath, kFile), (Words{"player", kFile}));
}

TEST(DesktopEntryTest, AFileNameIsNeverReadAsCodesQuotesWordBreaksOrCommands) {
    // The file is put in after the line is read: whatever it holds stays its own.
    const std::string files[] = {
        "/games/My Games/GRVX3/data/music/orbit.mus",
        "/games/q\"uo\"te 'd'/orbit.mus",
        "/games/g;cd;touch PWNED;/orbit.mus",
        "/games/$(touch PWNED) ${HOME}/orbit.mus",
        "/games/`touch PWNED`/orbit.mus",
        "/games/line\nbreak\ttab\r/orbit.mus",
        "/games/100% %f %U %%/orbit.mus",
        "/games/back\\slash\\\"/orbit.mus\\",
        "/games/| & > < * ? # ~/orbit.mus",
    };
    struct Case {
        std::string exec;
        Words before, after;  // the words around the file's
        std::string prefix;   // the text before the file in its word
    };
    const Case cases[] = {
        {"player %f", {"player"}, {}, ""},
        {"player --play %U --quiet", {"player", "--play"}, {"--quiet"}, ""},
        {"\"/opt/My Player\" %u", {"/opt/My Player"}, {}, ""},
        {"player --file=%f", {"player"}, {}, "--file="},
        {"player --new-window", {"player", "--new-window"}, {}, ""},
    };
    for (const std::string& file : files) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.exec + " with " + file);
            host::DesktopEntry entry;
            entry.Exec = c.exec;
            Words expected = c.before;
            expected.push_back(c.prefix + file);
            expected.insert(expected.end(), c.after.begin(), c.after.end());
            EXPECT_EQ(host::ExecArguments(entry, kEntryPath, file), expected);
        }
    }
}

TEST(DesktopEntryTest, AnIdMayNameAnEntryInSubfolders) {
    struct Case {
        std::string id;
        Words candidates;
    };
    const Case cases[] = {
        {"player.desktop", {"player.desktop"}},
        {"kde4-player.desktop", {"kde4-player.desktop", "kde4/player.desktop"}},
        {"org-a-b.desktop",
         {"org-a-b.desktop", "org/a-b.desktop", "org-a/b.desktop", "org/a/b.desktop"}},
        // A dash at either end is no folder.
        {"-x-.desktop", {"-x-.desktop"}},
        // No entry.
        {"", {}},
        {"player", {}},
        {".desktop", {}},
        {"../player.desktop", {}},
        {"sub/player.desktop", {}},
        {".hidden.desktop", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(host::DesktopFileCandidates(c.id), c.candidates);
    }
}

}  // namespace
