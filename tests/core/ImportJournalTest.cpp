// The journal of an import: its text names only staged copies beside slots' music files, and a
// journal found by the next run is finished when every copy is there or in place, and undone,
// nothing renamed, when one is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/ImportJournal.h"
#include "fakes/TempGameFolder.h"
#include "host/NativeHost.h"

namespace {

using fakes::TempGameFolder;

// Covers the two extremes a line may carry: a zero length and an upper-case target. DRIFT.MUS must
// come back in the case it was written, so the reader may accept a slot's name in another case but
// not rewrite it.
TEST(ImportJournalTest, ItsTextReadsBackAsTheEntriesItWasMadeOf) {
    const std::vector<core::JournalEntry> entries = {
        {.Copy = "orbit.mus.12-1.grvx3tmp", .Target = "orbit.mus", .Length = 4096},
        {.Copy = "DRIFT.MUS.12-2.grvx3tmp", .Target = "DRIFT.MUS", .Length = 0},
    };
    const auto parsed = core::ParseJournal(core::FormatJournal(entries));
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].Copy, "orbit.mus.12-1.grvx3tmp");
    EXPECT_EQ((*parsed)[1].Target, "DRIFT.MUS");
    EXPECT_EQ((*parsed)[0].Length, 4096u);
}

// Each case is refused as a whole: ParseJournal answers no value instead of dropping the bad line.
// The path case starts with its target's name and ends in .grvx3tmp, so a check of prefix and
// suffix alone would let it through. The last case lacks only its closing newline, the mark of a
// write that stopped early.
TEST(ImportJournalTest, AJournalThatCouldMoveAnyOtherFileIsNone) {
    const std::string header = "grvx3-soundtrack import journal 1\n";
    const struct {
        const char* name;
        std::string text;
    } kCases[] = {
        {.name = "no header", .text = "10\torbit.mus.1-1.grvx3tmp\torbit.mus\n"},
        {.name = "a target that is no slot", .text = header + "10\tx.mus.1-1.grvx3tmp\tx.mus\n"},
        {.name = "a copy of another target",
         .text = header + "10\tdrift.mus.1-1.grvx3tmp\torbit.mus\n"},
        {.name = "a copy in another folder",
         .text = header + "10\torbit.mus.1/../../x.grvx3tmp\torbit.mus\n"},
        {.name = "a copy that is no staged copy",
         .text = header + "10\torbit.mus.bak\torbit.mus\n"},
        {.name = "no length", .text = header + "\torbit.mus.1-1.grvx3tmp\torbit.mus\n"},
        {.name = "a length that is no number",
         .text = header + "1x\torbit.mus.1-1.grvx3tmp\torbit.mus\n"},
        {.name = "a line cut short", .text = header + "10\torbit.mus.1-1.grvx3tmp\torbit.mus"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(core::ParseJournal(c.text).has_value());
    }
}

// Every test starts as if a run had stopped after writing its journal and before its first rename.
// A test then changes the folder or the journal and calls RecoverImport.
class RecoveryTest : public ::testing::Test {
protected:
    // Two slots, each with its old file and a staged copy of its new one, and the journal of both.
    void SetUp() override {
        for (int slot = 0; slot < 2; ++slot) {
            const std::string stem = core::StemOf(slot);
            TempGameFolder::Put(game.Music(stem), Old(slot));
            TempGameFolder::Put(Copy(slot), New(slot));
            entries.push_back({.Copy = stem + ".mus.77-" + std::to_string(slot) + ".grvx3tmp",
                               .Target = stem + ".mus",
                               .Length = New(slot).size()});
        }
        // Entries hold bare file names and the game folder is passed separately, while Copy()
        // gives the full path of the same staged file. The two spellings must stay in step, or
        // recovery would look for copies that SetUp never made.
        core::WriteJournal(files, game.Path(), entries);
    }

    // Old and new contents differ in letter and in length, and by slot too: 100 and 101 bytes
    // against 200 and 201. A file left alone, renamed in or swapped with the other slot's
    // therefore shows up in a comparison.
    static std::string Old(int slot) { return std::string(100 + slot, 'o'); }
    static std::string New(int slot) { return std::string(200 + slot, 'n'); }
    std::string Copy(int slot) const {
        return game.MusicDir() + fakes::kSeparator + core::StemOf(slot) + ".mus.77-" +
               std::to_string(slot) + ".grvx3tmp";
    }
    // The comparison is of whole vectors, so the order counts, and a staged copy left in the music
    // folder fails it.
    std::vector<std::string> MusicFiles() const {
        return {core::StemOf(1) + ".mus", core::StemOf(0) + ".mus"};
    }

    TempGameFolder game;
    host::NativeFileSystem files;
    std::vector<core::JournalEntry> entries;
};

TEST_F(RecoveryTest, EveryCopyThereIsRenamedIn) {
    EXPECT_EQ(core::RecoverImport(files, game.Path()), core::Recovery::RolledForward);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))), New(slot));
    }
    EXPECT_EQ(game.MusicFolderNames(), MusicFiles());
}

TEST_F(RecoveryTest, ARunKilledBetweenItsRenamesIsFinished) {
    // Does the first rename by hand: copy 0 is gone and its target already holds the 200 bytes the
    // journal gives. Recovery must take that as done, not as a lost copy, and rename only slot 1.
    files.MoveOver(Copy(0), game.Music(core::StemOf(0)));
    EXPECT_EQ(core::RecoverImport(files, game.Path()), core::Recovery::RolledForward);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))), New(slot));
    }
    EXPECT_EQ(game.MusicFolderNames(), MusicFiles());
}

TEST_F(RecoveryTest, ALostCopyUndoesTheImportAndRenamesNothing) {
    // A copy cut short counts as lost just as one that is gone.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        if (cut) {
            // The first pass used up the journal and the copies, so the second sets them up again.
            // Copy 1 is now 200 bytes where its entry says 201.
            core::WriteJournal(files, game.Path(), entries);
            TempGameFolder::Put(Copy(0), New(0));
            TempGameFolder::Put(Copy(1), New(1).substr(1));
        } else {
            files.RemoveFile(Copy(1));
        }
        EXPECT_EQ(core::RecoverImport(files, game.Path()), core::Recovery::RolledBack);
        for (int slot = 0; slot < 2; ++slot) {
            // Slot 0 keeps its old file although its own copy was whole: one lost copy stops both
            // renames.
            EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))), Old(slot));
        }
        EXPECT_EQ(game.MusicFolderNames(), MusicFiles());
    }
}

TEST_F(RecoveryTest, AJournalThatIsNoneIsRemovedAndMovesNothing) {
    TempGameFolder::Put(core::JournalFile(game.Path()), "not a journal");
    // An unreadable journal gives the same answer as a lost copy; None is kept for a folder
    // without a journal.
    EXPECT_EQ(core::RecoverImport(files, game.Path()), core::Recovery::RolledBack);
    EXPECT_FALSE(TempGameFolder::Exists(core::JournalFile(game.Path())));
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))), Old(slot));
    }
}

TEST_F(RecoveryTest, NoJournalIsNothingToDo) {
    files.RemoveFile(core::JournalFile(game.Path()));
    EXPECT_EQ(core::RecoverImport(files, game.Path()), core::Recovery::None);
    // With no journal to name it, a staged copy is left where it lies.
    EXPECT_TRUE(TempGameFolder::Exists(Copy(0)));
}

}  // namespace
