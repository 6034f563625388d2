/*
 * Runs the readers of Steam's text files on strings held in memory, so neither a Steam install nor
 * a folder on disk is needed. One reader takes the library folders from libraryfolders.vdf, one
 * the Proton build folders from the lines of a config_info, and one the app id and folder from an
 * app manifest. The tests walk tables of labelled texts, each with its expected result, and share
 * no state beyond one constant sample. Damaged or odd input is expected to give fewer results or
 * none, not an error.
 */
#include "host/posix/SteamFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Folders = std::vector<std::string>;

// A libraryfolders.vdf as Steam writes it now: a block per library with its path and its games.
const std::string kLibraryFolders = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/player/.local/share/Steam"
		"label"		""
		"contentid"		"4123456789012345678"
		"totalsize"		"0"
		"apps"
		{
			"228980"		"178926383"
		}
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
		"label"		"games"
		"apps"
		{
			"220"		"/not/a/library"
			"path"		"/nor/this"
		}
	}
}
)";

TEST(SteamFilesTest, TheLibrariesAreThePathsOfTheNumberedEntries) {
    struct Case {
        const char* label;
        std::string vdf;
        Folders folders;
    };
    // In the sample, the texts under "apps" are absolute paths too, one even keyed "path", yet
    // they lie a block too deep to count. Keys match in any case, as "PATH" shows. A library named
    // twice is listed once, and the order is the file's. In the file cut short, the text without
    // its closing quote runs to the end of the input, so "/b" still counts.
    const Case cases[] = {
        {"as Steam writes it",
         kLibraryFolders,
         {"/home/player/.local/share/Steam", "/mnt/games/SteamLibrary"}},
        {"the older form, a numbered entry's text",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
         "\t\"ContentStatsID\"\t\t\"-4123\"\n\t\"1\"\t\t\"/mnt/a\"\n\t\"2\"\t\t\"/mnt/b\"\n}\n",
         {"/mnt/a", "/mnt/b"}},
        {"escapes",
         R"("l" { "0" { "path" "/mnt/say \"hi\" \\ there\ttab" } })",
         {"/mnt/say \"hi\" \\ there\ttab"}},
        {"a path that is not absolute", R"("l" { "0" { "path" "D:\\Games" } "1" "games" })", {}},
        {"a path outside a numbered entry", R"("l" { "path" "/a" "x" { "path" "/b" } })", {}},
        {"bare texts, comments and conditions",
         "libraryfolders\n{\n// \"0\" { \"path\" \"/commented\" }\n0 { path /mnt/bare [$LINUX] "
         "label x }\n}\n",
         {"/mnt/bare"}},
        {"a quoted brace is a text",
         R"("l" { "0" { "path" "}" } "1" { "path" "/after" } })",
         {"/after"}},
        {"the same library twice", R"("l" { "0" { "path" "/a" } "1" { "PATH" "/a" } })", {"/a"}},
        {"a file cut short", R"("l" { "0" { "path" "/a" } "1" { "path" "/b)", {"/a", "/b"}},
        {"no text", "", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(host::wine::SteamLibraryFolders(test.vdf), test.folders);
    }
}

TEST(SteamFilesTest, AtMostSoManyLibrariesAreTakenFromOneFile) {
    std::string vdf = "\"libraryfolders\" {";
    Folders first;
    // Five entries more than the limit are written. Each path is different, so it is the limit
    // that shortens the list and not the dropping of duplicates.
    for (std::size_t i = 0; i < host::wine::kMaxSteamLibraries + 5; ++i) {
        const std::string path = "/disk" + std::to_string(i);
        vdf += " \"" + std::to_string(i) + "\" { \"path\" \"" + path + "\" }";
        // The entries that come first in the file are the ones kept, in their order.
        if (i < host::wine::kMaxSteamLibraries) {
            first.push_back(path);
        }
    }
    EXPECT_EQ(host::wine::SteamLibraryFolders(vdf + " }"), first);
}

TEST(SteamFilesTest, TheProtonBuildsAreWhatStandsBeforeTheirFilesOrDistFolders) {
    struct Case {
        const char* label;
        std::string configInfo;
        std::vector<std::string_view> folders;
    };
    // A line can give several folders, the one before the rightmost "files" or "dist" first:
    // "/a/dist/b/files/c" gives "/a/dist/b", then "/a". This matters where a library itself lies
    // below a folder of such a name. Unlike the libraries, repeats are kept, so two lines about
    // one build give it twice. "/files/x" gives nothing, as no folder name stands before "files".
    const Case cases[] = {
        {"as Steam writes it",
         "8.0-5\n/s/common/Proton 8.0/files/share/fonts/\n/s/common/Proton 8.0/files/lib/wine/\n",
         {"/s/common/Proton 8.0", "/s/common/Proton 8.0"}},
        {"an older build's dist folder",
         "4.11-13\r\n/s/Proton 4.11/dist/share/fonts/\r\n",
         {"/s/Proton 4.11"}},
        {"a library below a folder named files",
         "/mnt/files/Steam/common/Proton 8.0/files/share/fonts/\n",
         {"/mnt/files/Steam/common/Proton 8.0", "/mnt"}},
        {"both in one line", "/a/dist/b/files/c", {"/a/dist/b", "/a"}},
        {"a line that is no absolute path", "s/Proton/files/x\n /s/Proton/files/y\n/files/x", {}},
        {"no text", "", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(host::wine::ProtonFoldersNamed(test.configInfo), test.folders);
    }
}

// What an app manifest tells: its id and its folder below steamapps/common, from the AppState
// block's own entries only, and nothing that could lead out of that folder.
TEST(SteamFilesTest, AnAppManifestTellsTheAppAndTheFolderItLiesIn) {
    struct Case {
        const char* label;
        std::string acf;
        std::optional<host::wine::SteamAppManifest> manifest;
    };
    // Wraps the entries in the block a manifest consists of. The cut file below is written out by
    // hand because it must lack the closing brace.
    const auto state = [](const std::string& entries) {
        return "\"AppState\"\n{\n" + entries + "}\n";
    };
    // Both values are needed, or there is no manifest. "41x" is refused as a whole and not read as
    // 41. The folder must be a single name, which may hold blanks and brackets but may not be
    // empty, ".." or contain a slash. The cut file has the start of an id but no folder, so it
    // gives nothing.
    const Case cases[] = {
        {.label = "as Steam writes it",
         .acf = state("\t\"appid\"\t\t\"4100\"\n\t\"Universe\"\t\t\"1\"\n"
                      "\t\"name\"\t\t\"Gravix 3\"\n\t\"installdir\"\t\t\"GRVX3\"\n"
                      "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n"),
         .manifest = host::wine::SteamAppManifest{"4100", "GRVX3"}},
        {.label = "keys in another case, a folder with blanks",
         .acf = state("\"AppID\" \"220\" \"InstallDir\" \"Gravix 3 (Demo)\""),
         .manifest = host::wine::SteamAppManifest{"220", "Gravix 3 (Demo)"}},
        {.label = "entries of a nested block are not the app's",
         .acf = state("\"appid\" \"7\"\n\"MountedConfig\" { \"installdir\" \"Other\" }"),
         .manifest = std::nullopt},
        {.label = "no app id", .acf = state("\"installdir\" \"GRVX3\""), .manifest = std::nullopt},
        {.label = "an app id that is no number",
         .acf = state("\"appid\" \"41x\" \"installdir\" \"GRVX3\""),
         .manifest = std::nullopt},
        {.label = "a folder that climbs out",
         .acf = state("\"appid\" \"1\" \"installdir\" \"..\""),
         .manifest = std::nullopt},
        {.label = "a folder of two names",
         .acf = state("\"appid\" \"1\" \"installdir\" \"../../../.ssh\""),
         .manifest = std::nullopt},
        {.label = "an empty folder",
         .acf = state("\"appid\" \"1\" \"installdir\" \"\""),
         .manifest = std::nullopt},
        {.label = "a cut file", .acf = "\"AppState\"\n{\n\"appid\" \"4", .manifest = std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const auto manifest = host::wine::ParseAppManifest(test.acf);
        // This must be an ASSERT: it ends the test when just one side has a value, so the expected
        // manifest below is read only where it exists.
        ASSERT_EQ(manifest.has_value(), test.manifest.has_value());
        if (manifest) {
            EXPECT_EQ(manifest->AppId, test.manifest->AppId);
            EXPECT_EQ(manifest->InstallDir, test.manifest->InstallDir);
        }
    }
}

}  // namespace
