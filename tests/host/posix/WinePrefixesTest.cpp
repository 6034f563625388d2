#include "host/posix/WinePrefixes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "fakes/WinePrefixFolder.h"
#include "host/posix/PrefixDiscovery.h"
#include "host/posix/PrefixFiles.h"

namespace {

using fakes::ScratchFolder;
using fakes::WinePrefixFolder;
using host::WinePrefix;
using Keeper = host::PrefixKeeper;

// The stub has to be written before its mode can be changed. The tests compare only its path with
// the wine program found for a prefix.
void MakeWine(const std::string& path) {
    WinePrefixFolder::PutFile(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
}

// What stands at a file's place instead of the file a launcher wrote there: each made from the
// file at `path`, whose reading is limited to `limit` bytes.
struct Stranger {
    const char* label;
    std::function<void(const std::string& path, std::size_t limit)> make;
};
const Stranger kStrangers[] = {
    {"a FIFO",
     [](const std::string& path, std::size_t) {
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     }},
    {"a link to a device",
     [](const std::string& path, std::size_t) {
         std::filesystem::remove(path);
         std::filesystem::create_symlink("/dev/zero", path);
     }},
    {"a folder",
     [](const std::string& path, std::size_t) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     }},
    // The file's text stays at its start, followed by nothing but a hole.
    {"one byte beyond the limit",
     [](const std::string& path, std::size_t limit) {
         std::filesystem::resize_file(path, limit + 1);
     }},
};

// What `search` answers, run on a thread of its own so that a search that waits fails the test
// rather than stopping it: after ten seconds, each reader that waits on the FIFO at `path` is let
// go, as often as one comes.
template <typename Search>
auto Promptly(Search search, const std::string& path) {
    auto answer = std::async(std::launch::async, search);
    if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the search still waits on " << path;
        do {
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
            }
        } while (answer.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout);
    }
    return answer.get();
}

// A home folder with a prefix in each place where the launchers keep them.
class PrefixHome : public ::testing::Test {
protected:
    // Declared first because the paths below are built from it, and members are initialised in the
    // order they are declared.
    ScratchFolder scratch;
    const std::string home = scratch.In("home");
    // The blanks in both library paths check that a quoted path in libraryfolders.vdf is read up
    // to its closing quote.
    const std::string libraryA = scratch.In("disk a/SteamLibrary");
    const std::string libraryB = scratch.In("disk b/Steam Games");
    // The real folder of Steam's library. The tests expect its prefixes under ~/.steam/steam
    // instead, the link made to it in SetUp.
    const std::string steam = home + "/.local/share/Steam";
    const std::string proton = steam + "/steamapps/common/Proton 8.0";
    const std::string lutrisWine = home + "/.local/share/lutris/runners/wine/lutris-7.2/bin/wine";
    const std::string bottlesWine = home + "/.local/share/bottles/runners/soda-7.0/bin/wine";
    const std::string heroicWine = scratch.In("wines/wine-ge/bin/wine");

    void SetUp() override {
        WinePrefixFolder::Make(scratch.In("own prefix"));
        WinePrefixFolder::Make(home + "/.wine");
        // Steam's own library, linked from ~/.steam/steam as Steam does, and two more that its
        // libraryfolders.vdf names; a folder without system.reg is no prefix.
        WinePrefixFolder::Make(steam + "/steamapps/compatdata/4000/pfx");
        WinePrefixFolder::Make(steam + "/steamapps/compatdata/920/pfx");
        // Made as bare folders, without WinePrefixFolder::Make, so app 77 must not turn up in the
        // expected list.
        std::filesystem::create_directories(steam + "/steamapps/compatdata/77/pfx");
        // The folder has to exist before the link can be made in it.
        std::filesystem::create_directories(home + "/.steam");
        // From here on one library can be reached by two paths. Each of its prefixes may still be
        // listed only once, under the link's path.
        std::filesystem::create_directory_symlink(steam, home + "/.steam/steam");
        // Library 0 names Steam's own folder again, which must not list its prefixes twice.
        // Library 1 holds a nested "apps" block whose key "220" is no library, and library 2 has a
        // path only, so the reader has to cope with both shapes.
        WinePrefixFolder::PutFile(
            steam + "/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam +
                "\"\n\t\t\"label\"\t\t\"\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + libraryA +
                "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"220\"\t\t\"12\"\n" +
                "\t\t}\n\t}\n\t\"2\"\n\t{\n\t\t\"path\"\t\t\"" + libraryB + "\"\n\t}\n}\n");
        MakeWine(proton + "/files/bin/wine");
        // Ties app 920 to its Proton build: the paths run through Proton 8.0/files, and the wine
        // expected for it is files/bin/wine in that same folder. App 4000 gets no such file, so
        // its wine stays empty.
        WinePrefixFolder::PutFile(
            steam + "/steamapps/compatdata/920/config_info",
            "8.0-5\n" + proton + "/files/share/fonts/\n" + proton + "/files/lib/wine/\n");
        WinePrefixFolder::Make(libraryA + "/steamapps/compatdata/220/pfx");
        WinePrefixFolder::Make(libraryB + "/steamapps/compatdata/1000/pfx");
        // Flatpak Steam's library.
        WinePrefixFolder::Make(home +
                               "/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                               "compatdata/30/pfx");
        // Lutris names its game's prefix, below ~/Games, and its wine build.
        WinePrefixFolder::Make(home + "/Games/gravix-3");
        MakeWine(lutrisWine);
        // The "~" in the prefix has to become the home folder, and the version "lutris-7.2" has to
        // lead to the runner folder of that name, where lutrisWine lies.
        WinePrefixFolder::PutFile(home + "/.config/lutris/games/gravix-3-1700000000.yml",
                                  "game:\n  exe: drive_c/Games/GRVX3/vantor3.exe\n"
                                  "  prefix: ~/Games/gravix-3\nsystem: {}\nwine:\n  version: "
                                  "lutris-7.2\n");
        // Heroic names a prefix outside ~/Games and its wine build.
        WinePrefixFolder::Make(scratch.In("heroic prefix"));
        MakeWine(heroicWine);
        // Here both the prefix and the wine program are full paths, so neither is put together
        // from a name.
        WinePrefixFolder::PutFile(
            home + "/.config/heroic/GamesConfig/Gravix.json",
            "{\n  \"Gravix\": {\n    \"winePrefix\": \"" + scratch.In("heroic prefix") +
                "\",\n    \"wineVersion\": {\n      \"bin\": \"" + heroicWine +
                "\",\n      \"name\": \"Wine-GE\",\n      \"type\": \"wine\"\n"
                "    }\n  }\n}\n");
        // No launcher file names this prefix or ~/Games/another, so they are found by their place
        // alone and have no wine.
        WinePrefixFolder::Make(home + "/Games/Heroic/Prefixes/default");
        WinePrefixFolder::Make(home + "/Games/another");
        WinePrefixFolder::Make(home + "/.local/share/bottles/bottles/Games");
        MakeWine(bottlesWine);
        // The runner's name leads to bottlesWine, in runners/soda-7.0/bin. The Flatpak bottle
        // below has no bottle.yml and so no wine.
        WinePrefixFolder::PutFile(home + "/.local/share/bottles/bottles/Games/bottle.yml",
                                  "Arch: win64\nName: Games\nRunner: soda-7.0\n");
        WinePrefixFolder::Make(home + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat");
    }
};

TEST_F(PrefixHome, PrefixesAreFoundInTheDocumentedOrderEachOnce) {
    const std::vector<WinePrefix> expected = {
        {scratch.In("own prefix"), "", ""},
        {home + "/.wine", "", ""},
        {home + "/.steam/steam/steamapps/compatdata/920/pfx", "920", proton + "/files/bin/wine",
         Keeper::Steam},
        {home + "/.steam/steam/steamapps/compatdata/4000/pfx", "4000", "", Keeper::Steam},
        {libraryA + "/steamapps/compatdata/220/pfx", "220", "", Keeper::Steam},
        {libraryB + "/steamapps/compatdata/1000/pfx", "1000", "", Keeper::Steam},
        {home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/30/pfx",
         "30", "", Keeper::Steam},
        // The slug is the game file's name without the seconds Lutris added to it.
        {home + "/Games/gravix-3", "", lutrisWine, Keeper::Lutris, "gravix-3"},
        {scratch.In("heroic prefix"), "", heroicWine, Keeper::Heroic},
        {home + "/Games/Heroic/Prefixes/default", "", "", Keeper::Heroic},
        {home + "/Games/another", "", ""},
        {home + "/.local/share/bottles/bottles/Games", "", bottlesWine, Keeper::Bottles, "Games"},
        {home + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat", "", "",
         Keeper::Bottles, "Flat"},
    };
    EXPECT_EQ(host::FindWinePrefixes(home, scratch.In("own prefix")), expected);
    // Without WINEPREFIX and without a home, only what is left is looked at.
    EXPECT_EQ(host::FindWinePrefixes(home, "").front().Folder, home + "/.wine");
    EXPECT_EQ(host::FindWinePrefixes("", scratch.In("own prefix")),
              (std::vector<WinePrefix>{{scratch.In("own prefix"), "", ""}}));
}

TEST_F(PrefixHome, ALauncherFileThatIsNoOrdinaryFileOrTooLargeIsPassedOver) {
    struct File {
        std::string path;
        std::size_t limit;
    };
    const File files[] = {
        {steam + "/steamapps/libraryfolders.vdf", host::wine::kLauncherFileLimit},
        {steam + "/steamapps/compatdata/920/config_info", host::wine::kConfigInfoLimit},
        {home + "/.config/lutris/games/gravix-3-1700000000.yml", host::wine::kLauncherFileLimit},
        {home + "/.config/heroic/GamesConfig/Gravix.json", host::wine::kLauncherFileLimit},
        {home + "/.local/share/bottles/bottles/Games/bottle.yml", host::wine::kLauncherFileLimit},
    };
    const std::vector<WinePrefix> whole = host::FindWinePrefixes(home, "");
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        const std::string text = ScratchFolder::Read(file.path);
        std::filesystem::remove(file.path);
        // The search goes on as if the file were not there.
        const std::vector<WinePrefix> without = host::FindWinePrefixes(home, "");
        EXPECT_NE(without, whole);
        for (const Stranger& stranger : kStrangers) {
            SCOPED_TRACE(stranger.label);
            ScratchFolder::Put(file.path, text);
            stranger.make(file.path, file.limit);
            EXPECT_EQ(Promptly([&] { return host::FindWinePrefixes(home, ""); }, file.path),
                      without);
            std::filesystem::remove_all(file.path);
        }
        // A link to an ordinary file is read as the file is.
        const std::string elsewhere = scratch.In("elsewhere");
        ScratchFolder::Put(elsewhere, text);
        std::filesystem::create_symlink(elsewhere, file.path);
        EXPECT_EQ(host::FindWinePrefixes(home, ""), whole);
        std::filesystem::remove(file.path);
        ScratchFolder::Put(file.path, text);
    }
}

TEST_F(PrefixHome, ARegistryFileThatIsNoOrdinaryFileOrTooLargeIsPassedOver) {
    const std::string first = home + "/.wine";
    const std::string later = libraryA + "/steamapps/compatdata/220/pfx";
    WinePrefixFolder::Make(first, WinePrefixFolder::GameEntry("C:\\First"));
    WinePrefixFolder::PutGame(first + "/drive_c/First");
    WinePrefixFolder::Make(later, WinePrefixFolder::GameEntry("C:\\Later"));
    WinePrefixFolder::PutGame(later + "/drive_c/Later");
    const std::string registry = first + "/system.reg";
    const std::string text = ScratchFolder::Read(registry);
    // The prefixes are found while the file is an ordinary one and read after it has changed.
    const auto gameFolder = [&](const std::function<void()>& change) {
        host::WinePrefixes prefixes(
            home, "", [](const std::string&, const std::string&, const std::string& folder) {
                return ScratchFolder::Exists(folder + "/vantor3.exe");
            });
        prefixes.All();
        change();
        const auto value = Promptly(
            [&] { return prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath"); },
            registry);
        return value ? value->Data : std::string();
    };
    for (const Stranger& stranger : kStrangers) {
        SCOPED_TRACE(stranger.label);
        EXPECT_EQ(gameFolder([&] { stranger.make(registry, host::wine::kRegistryFileLimit); }),
                  later + "/drive_c/Later");
        std::filesystem::remove_all(registry);
        ScratchFolder::Put(registry, text);
    }
    const std::string elsewhere = scratch.In("elsewhere.reg");
    ScratchFolder::Put(elsewhere, text);
    EXPECT_EQ(gameFolder([&] {
                  std::filesystem::remove(registry);
                  std::filesystem::create_symlink(elsewhere, registry);
              }),
              first + "/drive_c/First");
}

TEST_F(PrefixHome, TheFirstPrefixWhoseEntryNamesAGameFolderWins) {
    const std::string steamPrefix = libraryA + "/steamapps/compatdata/220/pfx";
    const std::string lutrisPrefix = home + "/Games/gravix-3";
    const std::string external = scratch.In("games disk");
    std::filesystem::create_directories(external);
    // Drive D: leads out of the Lutris prefix, so a game found there cannot be matched to its
    // prefix by walking up from the game's folder.
    WinePrefixFolder::LinkDrive(lutrisPrefix, 'd', external);
    struct Case {
        const char* label;
        // Kept as a function because it must run inside the loop, after the registries have been
        // reset.
        std::function<void()> arrange;
        std::string found;  // the Linux folder, "" for none
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {.label = "nowhere", .arrange = [] {}, .found = "", .prefix = ""},
        {.label = "the 32-bit view",
         .arrange =
             [&] {
                 // The entry ends in a backslash, but the folder found must not end in a slash.
                 WinePrefixFolder::Make(steamPrefix,
                                        WinePrefixFolder::GameEntry("C:\\Games\\GRVX3\\"));
                 WinePrefixFolder::PutGame(steamPrefix + "/drive_c/Games/GRVX3");
             },
         .found = steamPrefix + "/drive_c/Games/GRVX3",
         .prefix = steamPrefix},
        {.label = "the 64-bit view",
         .arrange =
             [&] {
                 // The false puts the entry in the 64-bit view. The small "c:" has to lead to
                 // drive_c as well.
                 WinePrefixFolder::Make(steamPrefix,
                                        WinePrefixFolder::GameEntry("c:\\GRVX3", false));
                 WinePrefixFolder::PutGame(steamPrefix + "/drive_c/GRVX3");
             },
         .found = steamPrefix + "/drive_c/GRVX3",
         .prefix = steamPrefix},
        {.label = "both views, the game only in the 64-bit view's folder",
         .arrange =
             [&] {
                 // C:\Gone is never made, so the check for the game turns the first entry down and
                 // the read has to go on to the other view of the same prefix.
                 WinePrefixFolder::Make(steamPrefix,
                                        WinePrefixFolder::GameEntry("C:\\Gone") +
                                            WinePrefixFolder::GameEntry("C:\\Here", false));
                 WinePrefixFolder::PutGame(steamPrefix + "/drive_c/Here");
             },
         .found = steamPrefix + "/drive_c/Here",
         .prefix = steamPrefix},
        {.label = "a stale entry first, a drive linked outside the prefix later",
         .arrange =
             [&] {
                 // The Steam prefix comes before the Lutris one in the search order, so its stale
                 // entry is met first and must not end the search.
                 WinePrefixFolder::Make(steamPrefix, WinePrefixFolder::GameEntry("C:\\Gone"));
                 std::filesystem::remove(lutrisPrefix + "/system.reg");
                 // Only system.reg is replaced, so the link for D: made above stays. D:\Gravix 3
                 // then becomes the folder "Gravix 3" on the external disk.
                 ScratchFolder::Put(lutrisPrefix + "/system.reg",
                                    WinePrefixFolder::GameEntry("D:\\Gravix 3"));
                 WinePrefixFolder::PutGame(external + "/Gravix 3");
             },
         .found = external + "/Gravix 3",
         .prefix = lutrisPrefix},
        {.label = "a drive the prefix does not have",
         .arrange =
             [&] {
                 // A folder drive_e with the game does exist, but no drive link leads to it. A
                 // lookup that guessed the folder from the drive letter would wrongly find the
                 // game.
                 WinePrefixFolder::Make(steamPrefix, WinePrefixFolder::GameEntry("E:\\GRVX3"));
                 WinePrefixFolder::PutGame(steamPrefix + "/drive_e/GRVX3");
             },
         .found = "",
         .prefix = ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // Starts each case with an empty Steam prefix, so that neither entries nor game folders of
        // the case before remain.
        std::filesystem::remove_all(steamPrefix);
        WinePrefixFolder::Make(steamPrefix);
        // Takes the D: entry out again. The game on the external disk stays, so without this the
        // last case would find it there instead of nothing.
        ScratchFolder::Put(lutrisPrefix + "/system.reg", "WINE REGISTRY Version 2\n");
        test.arrange();
        const auto holdsGame = [](const std::string&, const std::string&,
                                  const std::string& folder) {
            return ScratchFolder::Exists(folder + "/vantor3.exe");
        };
        // Made anew after the arranging, so nothing read in an earlier case can be answered in
        // this one.
        host::WinePrefixes prefixes(home, "", holdsGame);
        // The key is named without a view. This one read has to cover both views of each prefix.
        const auto value = prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
        // The data is already a Linux folder, not the Windows path in the registry. No value at
        // all counts as an empty text, which is what the cases without a game expect.
        EXPECT_EQ(value ? value->Data : std::string(), test.found);
        if (value) {
            EXPECT_EQ(value->Type, 1u);
            EXPECT_EQ(prefixes.PrefixOf(value->Data).Folder, test.prefix);
        }
    }
}

// Steam installs a game into its library's steamapps/common without running its installer, so
// no prefix may hold the game's entry: the app whose folder holds the game then gives it, after
// every prefix's entry.
TEST_F(PrefixHome, AGameThatSteamInstalledIsFoundByItsFilesAfterThePrefixesEntries) {
    const std::string manifest = libraryA + "/steamapps/appmanifest_4100.acf";
    const std::string steamGame = libraryA + "/steamapps/common/GRVX3";
    WinePrefixFolder::PutFile(manifest,
                              "\"AppState\"\n{\n\t\"appid\"\t\t\"4100\"\n\t\"installdir\"\t\t"
                              "\"GRVX3\"\n}\n");
    WinePrefixFolder::PutGame(steamGame);
    // Another app of the library, and one whose folder lacks the game.
    WinePrefixFolder::PutFile(
        steam + "/steamapps/appmanifest_1493710.acf",
        "\"AppState\" { \"appid\" \"1493710\" \"installdir\" \"Proton 8.0\" }");
    const auto holdsGame = [](const std::string&, const std::string&, const std::string& folder) {
        return ScratchFolder::Exists(folder + "/vantor3.exe");
    };
    const auto read = [&] {
        host::WinePrefixes prefixes(home, "", holdsGame);
        const auto value = prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
        return value ? value->Data : std::string();
    };

    host::WinePrefixes prefixes(home, "", holdsGame);
    const auto value = prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, (host::WineRegistryValue{1, steamGame}));
    // It runs in its app's prefix, which Steam keeps for it.
    EXPECT_EQ(prefixes.PrefixOf(steamGame),
              (WinePrefix{libraryA + "/steamapps/compatdata/4100/pfx", "4100", "", Keeper::Steam}));
    // Only the game's entry is looked for so.
    EXPECT_FALSE(prefixes.Read(0x80000002, "Software\\Other", "InstallPath"));

    // A prefix's entry comes first; both are installs found.
    WinePrefixFolder::Make(home + "/.wine", WinePrefixFolder::GameEntry("C:\\GRVX3"));
    WinePrefixFolder::PutGame(home + "/.wine/drive_c/GRVX3");
    EXPECT_EQ(read(), home + "/.wine/drive_c/GRVX3");
    host::WinePrefixes again(home, "", holdsGame);
    EXPECT_EQ(again.ReadAll(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath"),
              (std::vector<std::string>{home + "/.wine/drive_c/GRVX3", steamGame}));
    std::filesystem::remove_all(home + "/.wine/drive_c/GRVX3");
    EXPECT_EQ(read(), steamGame);

    // A manifest that is no ordinary file, or is too large, is passed over.
    const std::string text = ScratchFolder::Read(manifest);
    for (const Stranger& stranger : kStrangers) {
        SCOPED_TRACE(stranger.label);
        ScratchFolder::Put(manifest, text);
        stranger.make(manifest, host::wine::kAppManifestLimit);
        EXPECT_EQ(Promptly(read, manifest), "");
        std::filesystem::remove_all(manifest);
    }
}

TEST_F(PrefixHome, AFolderKnowsThePrefixThatHoldsIt) {
    const std::string steamPrefix = home + "/.steam/steam/steamapps/compatdata/920/pfx";
    const std::string unlisted = scratch.In("old disk/steamapps/compatdata/555/pfx");
    WinePrefixFolder::Make(unlisted);
    std::filesystem::create_directories(unlisted + "/drive_c/Games/GRVX3");
    std::filesystem::create_directories(steamPrefix + "/drive_c/Games/GRVX3");
    std::filesystem::create_directories(home + "/Games/gravix-3/drive_c/G");
    std::filesystem::create_directories(scratch.In("plain/folder"));
    struct Case {
        std::string folder;
        WinePrefix prefix;
    };
    const Case cases[] = {
        {steamPrefix + "/drive_c/Games/GRVX3",
         {steamPrefix, "920", proton + "/files/bin/wine", Keeper::Steam}},
        {steamPrefix + "/drive_c/Games/GRVX3/",
         {steamPrefix, "920", proton + "/files/bin/wine", Keeper::Steam}},
        // A Steam prefix no library lists still tells its app id by where it lies.
        {unlisted + "/drive_c/Games/GRVX3", {unlisted, "555", "", Keeper::Steam}},
        {home + "/Games/gravix-3/drive_c/G",
         {home + "/Games/gravix-3", "", lutrisWine, Keeper::Lutris, "gravix-3"}},
        // A folder with system.reg but no drive links is no prefix.
        {scratch.In("plain/folder"), {}},
        {"/", {}},
    };
    host::WinePrefixes prefixes(home, "");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder);
        EXPECT_EQ(prefixes.PrefixOf(test.folder), test.prefix);
    }
}

// The window keeps its prefixes while Wine may save a registry: each later read sees the file at
// the path as it is then, however it was changed. The replacement keeps the size and time of the
// file it replaces, so only its inode tells it apart; the growth in place keeps inode and time. A
// rewrite in place of the same size reaches an old mapping through the shared page cache anyway;
// it is here as the change Wine might make.
TEST(WineRegistryChangeTest, ARegistryChangedSinceTheLastReadIsReadAnew) {
    ScratchFolder scratch;
    const std::string home = scratch.In("home");
    const std::string prefix = home + "/.wine";
    const std::string registry = prefix + "/system.reg";
    const auto entry = [](const std::string& name) {
        return WinePrefixFolder::GameEntry("C:\\" + name);
    };
    // Rewrites the registry where it lies and gives it back its modification time.
    const auto rewriteInPlace = [&](const std::string& sections) {
        struct stat before {};
        ASSERT_EQ(::stat(registry.c_str(), &before), 0);
        WinePrefixFolder::Make(prefix, sections);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, registry.c_str(), times, 0), 0);
    };
    struct Case {
        const char* label;
        std::function<void()> change;
        std::string found;  // the game's folder below drive_c, "" for none
    };
    const std::vector<Case> cases = {
        {.label = "unchanged", .change = [] {}, .found = "First"},
        {.label = "replaced by a new file of the same size and time, as Wine saves it",
         .change =
             [&] {
                 struct stat before {};
                 ASSERT_EQ(::stat(registry.c_str(), &before), 0);
                 const std::string saved = prefix + "/system.reg.new";
                 ScratchFolder::Put(saved, ScratchFolder::Read(registry));
                 std::filesystem::rename(saved, registry);
                 rewriteInPlace(entry("Other"));
                 const struct timespec times[2] = {before.st_atim, before.st_mtim};
                 ASSERT_EQ(::utimensat(AT_FDCWD, registry.c_str(), times, 0), 0);
             },
         .found = "Other"},
        {.label = "rewritten in place, only its time new",
         .change =
             [&] {
                 rewriteInPlace(entry("Third"));
                 struct stat now {};
                 ASSERT_EQ(::stat(registry.c_str(), &now), 0);
                 const struct timespec times[2] = {now.st_atim,
                                                   {now.st_mtim.tv_sec + 5, now.st_mtim.tv_nsec}};
                 ASSERT_EQ(::utimensat(AT_FDCWD, registry.c_str(), times, 0), 0);
             },
         .found = "Third"},
        {.label = "rewritten in place, only its size new",
         .change = [&] { rewriteInPlace(entry("Longer name")); },
         .found = "Longer name"},
        {.label = "removed", .change = [&] { std::filesystem::remove(registry); }, .found = ""},
        {.label = "back again",
         .change = [&] { WinePrefixFolder::Make(prefix, entry("First")); },
         .found = "First"},
    };
    WinePrefixFolder::Make(prefix, entry("First"));
    for (const char* name : {"First", "Other", "Third", "Longer name"}) {
        WinePrefixFolder::PutGame(prefix + "/drive_c/" + name);
    }
    host::WinePrefixes prefixes(home, "");
    ASSERT_EQ(prefixes.All().size(), 1u);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // Read once before the change, so that the mapping held is the file's earlier state.
        prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
        test.change();
        const auto value = prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
        EXPECT_EQ(value ? value->Data : std::string(),
                  test.found.empty() ? "" : prefix + "/drive_c/" + test.found);
    }
}

TEST(WinePathTest, AWindowsPathLeadsThroughTheDriveLinks) {
    ScratchFolder scratch;
    const std::string prefix = scratch.In("pfx");
    WinePrefixFolder::Make(prefix);
    // A drive linked to the root must not give a doubled slash: Z:\home\player\GRVX3 becomes
    // /home/player/GRVX3.
    WinePrefixFolder::LinkDrive(prefix, 'z', "/");
    WinePrefixFolder::LinkDrive(prefix, 'd', scratch.In("media/cd"));
    struct Case {
        std::string windows;
        std::optional<std::string> linux;
    };
    // Both kinds of slash separate folders, and a bare drive gives its folder without a slash at
    // the end. A path without a drive letter, a network share or a drive without a link gives no
    // path at all, which is not the same as an empty one.
    const Case cases[] = {
        {"C:\\Games\\GRVX3", prefix + "/drive_c/Games/GRVX3"},
        {"c:\\Games\\GRVX3\\", prefix + "/drive_c/Games/GRVX3"},
        {"C:/Program Files (x86)/Gravix 3", prefix + "/drive_c/Program Files (x86)/Gravix 3"},
        {"C:", prefix + "/drive_c"},
        {"C:\\", prefix + "/drive_c"},
        {"D:\\GRVX3", scratch.In("media/cd") + "/GRVX3"},
        {"Z:\\home\\player\\GRVX3", "/home/player/GRVX3"},
        {"E:\\GRVX3", std::nullopt},
        {"\\\\server\\share\\GRVX3", std::nullopt},
        {"Games\\GRVX3", std::nullopt},
        {"/home/player/GRVX3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.windows);
        EXPECT_EQ(host::LinuxPathInPrefix(prefix, test.windows), test.linux);
    }
}

}  // namespace
