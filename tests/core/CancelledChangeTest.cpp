// A change or restore whose long work the user cancels: the work runs on a thread of its own, as
// the window runs it, and a cancel made from the caller's thread stops it wherever it is, with the
// slot, its backup and the music folder as they were and no box shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/BlockingConverter.h"
#include "fakes/MemoryFigures.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/NativeHost.h"

namespace {

using fakes::TempGameFolder;
using Files = std::map<std::string, std::string>;

constexpr int kSlot = 6;
const std::string kStem = core::StemOf(kSlot);
const std::string kStockFile = fakes::Mp3Audio('S', 4000, fakes::kStereo128Frames) +
                               fakes::ID3v1TagNaming(core::TitleOf(kSlot));
const std::string kReplacement = fakes::Mp3Audio('R', 2500) + fakes::ID3v1Tag("Old", "Band");
const std::string kChosenMp3 = fakes::Mp3Audio('M', 3000) + fakes::ID3v1Tag("Song", "Band");
const std::string kFlac = "fLaC" + std::string(3000, '\x42');

// Runs each job on a worker thread and waits for it, as the window does. The cancel comes from
// this thread: once the job first reports progress, or before it starts when `cancelAtOnce`.
class CancellingRunner : public host::JobRunner {
public:
    bool Run(const host::Job& job) override {
        host::Cancellation cancel;
        if (cancelAtOnce) {
            cancel.Cancel();
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool reported = false;
        bool finished = false;
        bool answer = false;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                answer = job({.Progress =
                                  [&](double) {
                                      const std::lock_guard<std::mutex> hold(mutex);
                                      reported = true;
                                      changed.notify_all();
                                  },
                              .Cancel = &cancel});
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(mutex);
            finished = true;
            changed.notify_all();
        });
        {
            std::unique_lock<std::mutex> hold(mutex);
            changed.wait(hold, [&] { return reported || finished; });
        }
        cancel.Cancel();
        worker.join();
        ++jobs;
        if (failure) {
            std::rethrow_exception(failure);
        }
        return answer;
    }

    bool cancelAtOnce = false;
    int jobs = 0;
};

struct CancelCase {
    const char* name;
    bool replaced = false;  // the slot holds a replacement and a backup of its stock file
    bool matching = false;
    bool stockFigureKept = true;
    std::string chosen = kFlac;
    std::string blockOn = {};  // the converter's call that runs until it is cancelled, if any
    bool restore = false;
};

TEST(CancelledChangeTest, ACancelLeavesTheSlotAsItWasWithNoCopyNoBackupAndNoBox) {
    const CancelCase cases[] = {
        {.name = "a conversion", .blockOn = "Convert"},
        {.name = "a conversion of a replaced slot", .replaced = true, .blockOn = "Convert"},
        {.name = "the measuring of the stock track",
         .matching = true,
         .stockFigureKept = false,
         .blockOn = "stock"},
        {.name = "the measuring of the chosen MP3 file",
         .matching = true,
         .chosen = kChosenMp3,
         .blockOn = "chosen"},
        {.name = "the gain shift of the chosen MP3 file",
         .matching = true,
         .chosen = kChosenMp3,
         .blockOn = "ShiftGain"},
        // Nothing reports progress here, so the cancel is there before the copy is made.
        {.name = "a plain copy", .chosen = kChosenMp3},
        // Free-format frames go in unmatched without a pass, and then the cancel stops the change
        // before its backup: the unmatched line is not told either.
        {.name = "a free-format MP3 file",
         .matching = true,
         .chosen =
             fakes::Mp3Audio('f', fakes::kFreeFormatFrames.length * 8, fakes::kFreeFormatFrames)},
        {.name = "a plain copy over a replacement", .replaced = true, .chosen = kChosenMp3},
        {.name = "a restore", .replaced = true, .restore = true},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempGameFolder game;
        TempGameFolder picks;
        const std::string musicFile = game.Music(kStem);
        const std::string backupFile = game.Backup(kStem);
        TempGameFolder::Put(musicFile, c.replaced ? kReplacement : kStockFile);
        if (c.replaced) {
            TempGameFolder::Put(backupFile, kStockFile);
        }
        const std::string chosen = picks.MusicDir() + fakes::kSeparator + "chosen.flac";
        TempGameFolder::Put(chosen, c.chosen);

        host::NativeFileSystem files;
        fakes::RecordingDialogs dialogs;
        dialogs.chosenFile = chosen;
        fakes::BlockingConverter converter;
        converter.blockOn = c.blockOn == "stock"    ? files.PathOnDisk(musicFile)
                            : c.blockOn == "chosen" ? chosen
                                                    : c.blockOn;
        converter.figures = {{chosen, {-20.0, -8.0}}};
        fakes::MemoryFigures figures;
        if (c.stockFigureKept) {
            figures.kept[{kSlot, kStockFile.size()}] = {-14.0, -1.0};
        }
        CancellingRunner runner;
        runner.cancelAtOnce = c.blockOn.empty();
        core::Soundtrack soundtrack(files, dialogs);
        soundtrack.SetGameFolder(game.Path());
        soundtrack.SetAudio(&converter, &figures);
        soundtrack.SetLoudnessMatching(c.matching);
        soundtrack.SetJobRunner(&runner);
        soundtrack.LoadTrack(kSlot);
        const core::TrackRow rowBefore = soundtrack.Rows()[kSlot];
        const Files before = TempGameFolder::Tree(game.MusicDir());

        bool changed = true;
        const bool completed = core::RunInErrorFrame(dialogs, "err_mnuContext", [&] {
            changed = c.restore ? soundtrack.RestoreTrack(kSlot) : soundtrack.ChangeTrack(kSlot);
        });

        EXPECT_TRUE(completed);
        EXPECT_FALSE(changed);
        EXPECT_TRUE(soundtrack.LastCancelled());
        EXPECT_GE(runner.jobs, 1);
        if (!c.blockOn.empty()) {
            EXPECT_TRUE(converter.cancelled);
        }
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
        // Byte for byte what was there, the lock file that the first operation makes aside.
        Files after = TempGameFolder::Tree(game.MusicDir());
        after.erase(host::kLockFileName);
        EXPECT_EQ(after, before);
        EXPECT_EQ(soundtrack.Rows()[kSlot].Caption, rowBefore.Caption);
        EXPECT_EQ(soundtrack.Rows()[kSlot].State, rowBefore.State);
        EXPECT_FALSE(soundtrack.LastMatch().has_value());
        EXPECT_FALSE(soundtrack.LastConversion().has_value());
        EXPECT_FALSE(soundtrack.LastUnmatched().has_value());
        // A stock figure whose measuring was cancelled is not kept.
        EXPECT_EQ(figures.kept.size(), c.stockFigureKept ? 1u : 0u);
    }
}

}  // namespace
