// Restore all: every slot with a backup gets it back, under one hold of the folder's lock, and a
// slot without one, stock or replaced, is left byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/NativeHost.h"

namespace {

using fakes::TempGameFolder;

enum class Held { Stock, ReplacedWithBackup, ReplacedWithoutBackup, Missing };

struct SlotCase {
    int slot;
    Held held;
};

// A mix of every kind of slot; the other slots hold nothing, which restore all leaves alone too.
constexpr SlotCase kSlots[] = {
    {.slot = 0, .held = Held::Stock},
    {.slot = 1, .held = Held::ReplacedWithBackup},
    {.slot = 2, .held = Held::ReplacedWithoutBackup},
    {.slot = 3, .held = Held::ReplacedWithBackup},
    {.slot = 4, .held = Held::Stock},
    {.slot = 5, .held = Held::ReplacedWithoutBackup},
};

std::string Replacement(int slot) {
    return fakes::Mp3Audio(static_cast<char>('a' + slot), 2000 + static_cast<std::size_t>(slot)) +
           fakes::ID3v1Tag("Song", "Band");
}

std::string StockOf(int slot) {
    return fakes::Mp3Audio('S', core::StockSizeOf(slot));
}

TEST(RestoreAllTest, PutsBackEveryBackupAndLeavesTheOtherSlotsAsTheyAre) {
    TempGameFolder game;
    for (const SlotCase& c : kSlots) {
        const std::string& stem = core::StemOf(c.slot);
        if (c.held == Held::Stock) {
            TempGameFolder::Put(game.Music(stem), StockOf(c.slot));
        } else {
            TempGameFolder::Put(game.Music(stem), Replacement(c.slot));
        }
        if (c.held == Held::ReplacedWithBackup) {
            TempGameFolder::Put(game.Backup(stem), StockOf(c.slot));
        }
    }
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack(files, dialogs);
    soundtrack.SetGameFolder(game.Path());

    const core::Soundtrack::RestoredSlots result = soundtrack.RestoreAll();

    EXPECT_EQ(result.Restored, (std::vector<int>{1, 3}));
    EXPECT_EQ(result.WithoutBackup, core::kSlotCount - 2);
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.slot);
        const std::string& stem = core::StemOf(c.slot);
        const bool replacedBefore = c.held == Held::ReplacedWithoutBackup;
        EXPECT_EQ(TempGameFolder::Read(game.Music(stem)),
                  replacedBefore ? Replacement(c.slot) : StockOf(c.slot));
        EXPECT_FALSE(TempGameFolder::Exists(game.Backup(stem)));
        const core::TrackRow& row = soundtrack.Rows()[static_cast<std::size_t>(c.slot)];
        if (c.held == Held::ReplacedWithBackup) {
            EXPECT_EQ(row.State, core::SlotState::Stock);
            EXPECT_EQ(row.Caption, core::TitleOf(c.slot));
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // Nothing is left beside the music files but the lock.
    std::vector<std::string> expected;
    for (const SlotCase& c : kSlots) {
        expected.push_back(core::StemOf(c.slot) + ".mus");
    }
    expected.push_back(host::kLockFileName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(game.MusicFolderNames(), expected);
}

}  // namespace
