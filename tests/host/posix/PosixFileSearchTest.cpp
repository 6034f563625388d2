/*
 * Checks which patterns find an ordinary file on a real disk and which names a wildcard pattern
 * matches. A new fixture object fills a scratch folder with files, folders and links before each
 * search test, which then asks for a yes or no on paths in or around that folder. The wildcard
 * matcher is also tested alone, on plain strings with no folder involved.
 */
#include "host/posix/PosixFileSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

class PosixFileSearchTest : public ::testing::Test {
protected:
    // sub.ini is a folder and dead.ini a link whose target is not created, so both match *.ini by
    // name and must still be refused. The target of link.ini has no folder in it, so the system
    // looks for it beside the link.
    PosixFileSearchTest() {
        ScratchFolder::Put(folder.In("game.ini"), "[Game]\n");
        ScratchFolder::Put(folder.In("readme.txt"), "");
        ScratchFolder::Put(folder.In(".hidden.ini"), "");
        ScratchFolder::Put(folder.In("[x].ini"), "");
        ::mkdir(folder.In("sub.ini").c_str(), 0700);
        ::mkdir(folder.In("folder").c_str(), 0700);
        ::symlink("game.ini", folder.In("link.ini").c_str());
        ::symlink("gone.ini", folder.In("dead.ini").c_str());
    }

    ScratchFolder folder;
    host::PosixFileSearch search;
};

TEST_F(PosixFileSearchTest, FindsOnlyOrdinaryFiles) {
    const std::pair<std::string, bool> cases[] = {
        {folder.In("game.ini"), true},
        {folder.Path() + "\\game.ini", true},  // "\" separates folders
        {folder.In("link.ini"), true},
        {folder.In("[x].ini"), true},
        {folder.In("missing.ini"), false},
        {folder.In("sub.ini"), false},
        {folder.Path(), false},
        {folder.In(".hidden.ini"), false},
        {folder.In("dead.ini"), false},
        {folder.In("game.ini/"), false},
        {folder.In("game.ini/below"), false},
        {folder.In("."), false},
        {"", false},
    };
    for (const auto& [pattern, found] : cases) {
        EXPECT_EQ(search.FindOrdinaryFile(pattern), found) << pattern;
    }
}

// A false result can mean that a name fits but its entry is refused: s*.ini fits just sub.ini, a
// folder. Read as a set, [x]* would need a name starting with x, and there is none; it finds
// [x].ini because brackets are literal.
TEST_F(PosixFileSearchTest, WildcardsInTheLastComponentMatchOrdinaryFilesOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"*.ini", true},     {"*.txt", true},     {"*.xyz", false},    {"gam?.ini", true},
        {"ga?.ini", false},  {"g*e.i?i", true},   {"s*.ini", false},   {".h*", false},
        {"*hidden*", false}, {"[x]*", true},      {"[xy].ini", false}, {"x.ini", false},
        {"fold*", false},    {"dea?.ini", false}, {"*", true},         {"?", false},
    };
    for (const auto& [name, found] : cases) {
        EXPECT_EQ(search.FindOrdinaryFile(folder.In(name)), found) << name;
    }
}

TEST_F(PosixFileSearchTest, WildcardsInTheFolderPartOrAFolderThatCannotBeReadFindNothing) {
    const std::string patterns[] = {folder.In("f*/game.ini"), folder.In("?older/*"),
                                    folder.In("game.ini/*.ini"), folder.In("missing/*.ini"),
                                    folder.In("folder/*")};
    for (const std::string& pattern : patterns) {
        EXPECT_FALSE(search.FindOrdinaryFile(pattern)) << pattern;
    }
}

TEST_F(PosixFileSearchTest, ARelativePatternSearchesTheCurrentFolder) {
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    // The results are held until the old folder is restored, because the current folder belongs to
    // the whole process and would carry over into later tests.
    const bool plain = search.FindOrdinaryFile("game.ini");
    const bool wild = search.FindOrdinaryFile("*.txt");
    const bool missing = search.FindOrdinaryFile("*.xyz");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(wild);
    EXPECT_FALSE(missing);
}

// With *ab and aab, a star that takes nothing matches the first a and then fails on b, so the
// matcher must go back and let the star take one a. Two question marks need two characters, so
// *?*? refuses x.
TEST(MatchesWildcardsTest, StarIsAnyRunAndQuestionMarkOneCharacter) {
    const struct {
        std::string pattern, name;
        bool matches;
    } cases[] = {
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"?", "a", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*a", "ba", true},
        {"a**", "a", true},
        {"*.*", "noext", false},
        {"*ab", "aab", true},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"A", "a", false},
        {"*?*?", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::MatchesWildcards(c.pattern, c.name), c.matches)
            << c.pattern << " ~ " << c.name;
    }
}

}  // namespace
