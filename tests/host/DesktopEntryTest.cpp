// How a desktop entry's Exec line becomes the program and arguments that open one file, and where
// an entry of a given id may lie.
#include "host/DesktopEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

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
        {"/opt/player/bin/player --play %f --quiet",
         Words{"/opt/player/bin/player", "--play", file, "--quiet"}},
        // A code inside a word is replaced there.
        {"player --file=%f", Words{"player", "--file=" + file}},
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
        {"player 100%% %U", Words{"player", "100%", file}},
        // Not to be started.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\"\" %U", std::nullopt},
        {"player \"open %U", std::nullopt},
        {"player %x %U", std::nullopt},
        {"player %", std::nullopt},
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

TEST(DesktopEntryTest, AFileNameIsNeverReadAsCodesOrQuoting) {
    // The file is put in after the line is read: its "%", quotes and blanks are its own.
    const std::string file = "/music/100% \"live\" $(x).mus";
    host::DesktopEntry entry;
    entry.Exec = "player %f";
    EXPECT_EQ(host::ExecArguments(entry, kEntryPath, file), (Words{"player", file}));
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
