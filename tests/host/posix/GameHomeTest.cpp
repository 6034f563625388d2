/*
 * Builds one home folder that holds Steam, Lutris, Bottles, Heroic and plain Wine installs side by
 * side, then asks host::HomeOf whose home each game folder is. The GameHome it returns goes on to
 * IsFlatpakHome and HomeWords, so a table row fixes the keeper, the Flatpak answer and the exact
 * wording together. Rows of keepers other than Lutris and Heroic are asked a second time without
 * the WinePrefixes. The expected words are joined from the same path strings as the tree, so the
 * two cannot drift apart.
 */
#include "host/posix/GameHome.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/ScratchFolder.h"
#include "fakes/WinePrefixFolder.h"

namespace {

using fakes::ScratchFolder;
using fakes::WinePrefixFolder;
using Keeper = host::PrefixKeeper;

// Where each kind of install's game folder lives, as its path tells, and the words that name it.
TEST(GameHomeTest, AGameFolderTellsItsHomeByItsPath) {
    ScratchFolder scratch;
    const std::string home = scratch.In("home");
    const std::string steam = home + "/.local/share/Steam";
    const std::string flatpakSteam = home + "/.var/app/com.valvesoftware.Steam/data/Steam";
    for (const std::string& library : {steam, flatpakSteam}) {
        // Steam writes the folder's name in either case.
        WinePrefixFolder::PutFile(library + "/steamapps/appmanifest_4100.acf",
                                  "\"AppState\" { \"appid\" \"4100\" \"installdir\" \"GRVX3\" }");
        // The manifest says GRVX3 while the folder is made as grvx3, so app 4100 is found only if
        // the two names are compared without regard to case.
        WinePrefixFolder::PutGame(library + "/steamapps/common/grvx3");
    }
    WinePrefixFolder::PutGame(steam + "/steamapps/common/Unlisted");
    // No manifest is written for 220, so the app number expected here can come only from the
    // folder's name under compatdata.
    const std::string compat = steam + "/steamapps/compatdata/220/pfx";
    WinePrefixFolder::Make(compat);
    // Nothing in this path speaks of Lutris; the link is the game file below, whose prefix line
    // repeats the path.
    const std::string lutris = home + "/Games/gravix-3";
    WinePrefixFolder::Make(lutris);
    // A slug's own number stays; a slug the file gives wins over its name.
    WinePrefixFolder::PutFile(home + "/.local/share/lutris/games/gravix-3.yml",
                              "game:\n  prefix: " + lutris + "\n");
    // Here the file's name and its game_slug disagree, so the words show which of them was used:
    // gravix-3-gog, not gravix-gog.
    const std::string lutrisNamed = home + "/Games/gravix-gog";
    WinePrefixFolder::Make(lutrisNamed);
    WinePrefixFolder::PutFile(home + "/.local/share/lutris/games/gravix-gog-1700000000.yml",
                              "game_slug: gravix-3-gog\ngame:\n  prefix: " + lutrisNamed + "\n");
    const std::string bottle = home + "/.local/share/bottles/bottles/Gravix";
    const std::string flatpakBottle =
        home + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Gravix";
    for (const std::string& folder : {bottle, flatpakBottle}) {
        WinePrefixFolder::Make(folder);
    }
    // Only the first bottle gets a bottle.yml. Its words therefore carry the name Gravix 3, while
    // the Flatpak bottle falls back to its folder's name, Gravix.
    WinePrefixFolder::PutFile(bottle + "/bottle.yml", "Name: Gravix 3\n");
    const std::string heroic = home + "/Games/Heroic/Prefixes/Gravix";
    WinePrefixFolder::Make(heroic);
    WinePrefixFolder::Make(home + "/.wine");
    // The tree is complete by now, so the test does not depend on when this object reads the disk.
    host::WinePrefixes prefixes(home, "");

    struct Case {
        std::string folder;
        Keeper keeper;
        bool flatpak;
        std::string words;
    };
    // Keeper::None stands for two outcomes: a plain Wine prefix, which still has words, and a
    // folder that belongs to nothing, whose words are empty.
    const Case cases[] = {
        {.folder = steam + "/steamapps/common/grvx3",
         .keeper = Keeper::Steam,
         .flatpak = false,
         .words = "Steam library " + steam + ", app 4100"},
        // A folder within the app's, and one through "..".
        {.folder = steam + "/steamapps/common/grvx3/bin/..",
         .keeper = Keeper::Steam,
         .flatpak = false,
         .words = "Steam library " + steam + ", app 4100"},
        {.folder = flatpakSteam + "/steamapps/common/GRVX3",
         .keeper = Keeper::Steam,
         .flatpak = true,
         .words = "Steam library " + flatpakSteam + ", app 4100"},
        {.folder = compat + "/drive_c/Games/GRVX3",
         .keeper = Keeper::Steam,
         .flatpak = false,
         .words = "Steam library " + steam + ", app 220"},
        // A folder of steamapps/common that no manifest names is no app's.
        {.folder = steam + "/steamapps/common/Unlisted",
         .keeper = Keeper::None,
         .flatpak = false,
         .words = ""},
        {.folder = lutris + "/drive_c/GRVX3",
         .keeper = Keeper::Lutris,
         .flatpak = false,
         .words = "Lutris game gravix-3 (prefix " + lutris + ")"},
        {.folder = lutrisNamed + "/drive_c/GRVX3",
         .keeper = Keeper::Lutris,
         .flatpak = false,
         .words = "Lutris game gravix-3-gog (prefix " + lutrisNamed + ")"},
        {.folder = bottle + "/drive_c/GRVX3",
         .keeper = Keeper::Bottles,
         .flatpak = false,
         .words = "Bottles bottle Gravix 3 (" + bottle + ")"},
        {.folder = flatpakBottle + "/drive_c/GRVX3",
         .keeper = Keeper::Bottles,
         .flatpak = true,
         .words = "Bottles bottle Gravix (" + flatpakBottle + ")"},
        {.folder = heroic + "/drive_c/GRVX3",
         .keeper = Keeper::Heroic,
         .flatpak = false,
         .words = "Heroic prefix " + heroic},
        {.folder = home + "/.wine/drive_c/GRVX3",
         .keeper = Keeper::None,
         .flatpak = false,
         .words = "Wine prefix " + home + "/.wine"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder);
        // The cast is needed because the elements of a braced list must share one type for the
        // loop to deduce it, and a bare nullptr has a type of its own.
        for (host::WinePrefixes* known : {&prefixes, static_cast<host::WinePrefixes*>(nullptr)}) {
            SCOPED_TRACE(known != nullptr ? "with the prefixes found" : "by its place alone");
            // A Lutris or Heroic prefix is known only to the prefixes found.
            const bool placeTells = test.keeper != Keeper::Lutris && test.keeper != Keeper::Heroic;
            // Of the 11 rows, the two Lutris ones and the Heroic one are passed over here, which
            // leaves 19 checks.
            if (known == nullptr && !placeTells) {
                continue;
            }
            const host::GameHome gameHome = host::HomeOf(test.folder, known);
            EXPECT_EQ(gameHome.Prefix.Keeper, test.keeper);
            EXPECT_EQ(host::IsFlatpakHome(gameHome), test.flatpak);
            EXPECT_EQ(host::HomeWords(gameHome), test.words);
        }
    }
    // The app of a Steam game has its prefix where Steam keeps it, made or not.
    EXPECT_EQ(host::HomeOf(steam + "/steamapps/common/grvx3", &prefixes).Prefix.Folder,
              steam + "/steamapps/compatdata/4100/pfx");
}

}  // namespace
