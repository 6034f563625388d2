#include "core/Catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CatalogueTest, EachListSplitsIntoTwentyElementsAndAnEmptyPiece) {
    for (const std::string_view list : {core::TrackStems, core::TrackTitles, core::StockSizes}) {
        const std::vector<std::string> pieces = core::SplitList(list);
        ASSERT_EQ(pieces.size(), 21u) << list;
        EXPECT_EQ(pieces[20], "");
        EXPECT_EQ(pieces[19].empty(), false);
    }
}

TEST(CatalogueTest, SplitKeepsEmptyPiecesAndNoLimit) {
    EXPECT_EQ(core::SplitList(""), std::vector<std::string>{""});
    EXPECT_EQ(core::SplitList("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(CatalogueTest, ElementsHaveTheirFixedForms) {
    std::set<std::string> stems;
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const std::string& stem = core::StemOf(slot);
        EXPECT_GE(stem.size(), 3u) << stem;
        EXPECT_LE(stem.size(), 7u) << stem;
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << stem;
        EXPECT_EQ(std::set<char>(stem.begin(), stem.end()).size(), stem.size()) << stem;
        stems.insert(stem);

        const std::string& title = core::TitleOf(slot);
        EXPECT_LE(title.size(), 42u) << title;
        EXPECT_NE(title.find(" - "), std::string::npos) << title;

        EXPECT_GE(core::StockSizeOf(slot), 1000000u);
        EXPECT_LE(core::StockSizeOf(slot), 9999999u);
    }
    EXPECT_EQ(stems.size(), 20u);
}

TEST(CatalogueTest, PathsArePlainConcatenations) {
    EXPECT_EQ(core::MusicFolder("C:\\Games\\G3"), "C:\\Games\\G3\\data\\music\\");
    EXPECT_EQ(core::MusicFile("C:\\Games\\G3", "abc"), "C:\\Games\\G3\\data\\music\\abc.mus");
    EXPECT_EQ(core::BackupFile("C:\\Games\\G3", "abc"), "C:\\Games\\G3\\data\\music\\abc.orig.mus");
    // Nothing removes the doubled separator of a folder that ends in one.
    EXPECT_EQ(core::MusicFile("D:\\", "abc"), "D:\\\\data\\music\\abc.mus");
}

TEST(CatalogueTest, FileNameIsTheTextAfterTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Music\\My.Song.mp3", "My.Song.mp3"},
        // Linux paths reach the core with "/" between folders, and Windows reads "/" as "\\".
        {"/home/u/Music/my song.mp3", "my song.mp3"},
        {"/home/u\\mixed/dir\\last.mus", "last.mus"},
        {"plain.mus", "plain.mus"},
        {"C:\\Music\\", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(core::FileNameOf(path), name) << path;
    }
}

TEST(CatalogueTest, SlotLookupIsExactAndCaseSensitive) {
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(0) + ".mus"), 0);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(19) + ".mus"), 19);
    std::string upper = core::StemOf(4);
    for (char& c : upper) {
        c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(core::SlotOfFileName(upper + ".mus"), std::nullopt);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4) + ".MUS"), std::nullopt);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4) + ".orig.mus"), std::nullopt);
    EXPECT_EQ(core::SlotOfFileName(core::StemOf(4)), std::nullopt);
}

}  // namespace
