// The Qt window's watch on the music folder over the real file system: what it sees, and that a
// burst of changes is told once.
#include "ui/qt/MusicFolderWatch.h"

#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

class MusicFolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScratchFolder::Put(folder.In("orbit.mus"), "stock");
        watch.Watch(folder.Path());
    }

    // Waits, within a bound, for the watch to have told `count` changes, then as long again as
    // the quiet spell, so that one told too many shows.
    void ExpectTold(int count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return told >= count; }, 5000));
        QTest::qWait(3 * ui::kFolderQuietMilliseconds);
        EXPECT_EQ(told, count);
    }

    ScratchFolder folder;
    int told = 0;
    ui::MusicFolderWatch watch{nullptr, [this] { ++told; }};
};

TEST_F(MusicFolderWatchTest, ABurstOfChangesIsToldOnce) {
    // A change as the tool makes it: a staged copy written, flushed and renamed over the slot.
    for (int i = 0; i < 5; ++i) {
        ScratchFolder::Put(folder.In("orbit.mus.1-1.grvx3tmp"), std::string(100 + i, 'x'));
        std::filesystem::rename(folder.In("orbit.mus.1-1.grvx3tmp"), folder.In("orbit.mus"));
    }
    ExpectTold(1);
}

TEST_F(MusicFolderWatchTest, AFileWrittenInPlaceIsSeenAlsoAfterItWasReplaced) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {.what = "written in place",
         .change = [this] { std::ofstream(folder.In("orbit.mus"), std::ios::app) << "more"; }},
        {.what = "renamed over",
         .change =
             [this] {
                 ScratchFolder::Put(folder.In("new"), "new");
                 std::filesystem::rename(folder.In("new"), folder.In("orbit.mus"));
             }},
        {.what = "the new file written in place",
         .change = [this] { std::ofstream(folder.In("orbit.mus"), std::ios::app) << "more"; }},
        {.what = "removed", .change = [this] { std::filesystem::remove(folder.In("orbit.mus")); }},
    };
    int count = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ExpectTold(++count);
    }
}

TEST_F(MusicFolderWatchTest, AnotherFolderTakesThePlaceOfTheFirst) {
    ScratchFolder other;
    watch.Watch(other.Path());
    ScratchFolder::Put(folder.In("orbit.mus"), "changed in the old folder");
    QTest::qWait(3 * ui::kFolderQuietMilliseconds);
    EXPECT_EQ(told, 0);
    ScratchFolder::Put(other.In("orbit.mus"), "made in the new one");
    ExpectTold(1);
}

}  // namespace
