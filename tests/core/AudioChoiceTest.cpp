// Change Track over the kinds of file a user may choose: MP3 data goes in byte for byte, other
// audio is converted, matching brings either to the stock track's loudness, and a file the tool
// cannot use is refused with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/FakeAudioConverter.h"
#include "fakes/ID3Builder.h"
#include "fakes/MemoryFigures.h"
#include "fakes/Mp3Frames.h"
#include "fakes/PlatformFacts.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/NativeHost.h"

namespace {

using fakes::FakeAudioConverter;
using fakes::TempGameFolder;

// The slot is used three ways below: as an index into the soundtrack's rows, as the argument of
// ChangeTrack, and as half of the key under which a stock figure is kept.
constexpr int kSlot = 4;
const std::string kStem = core::StemOf(kSlot);
// The frame form matters as much as the bytes: conversions into this slot are expected to ask for
// 44,100 Hz, two channels and 128 kbps, read from the first frame here.
const std::string kStockFile = fakes::Mp3Audio('S', 5000, fakes::kStereo128Frames) +
                               fakes::ID3v1TagNaming(core::TitleOf(kSlot));
// A fill letter other than the stock file's keeps the two apart in byte comparisons. The tag gives
// the caption "Band - Song" and spares the file a stamp, so it can be expected back unchanged.
const std::string kChosenMp3 = fakes::Mp3Audio('M', 3000) + fakes::ID3v1Tag("Song", "Band");
// Only the four-byte marker is real and the rest is filler, so this serves where the kind is told
// by the first bytes and a fake does the converting.
const std::string kFlac = "fLaC" + std::string(3000, '\x42');

// Tests that loop over cases call SetUp again for each one on the same objects. It restores the
// stock file and the loaded row, but not the backup, the messages, the converter or the kept
// figures, so each loop must reset those it depends on.
class AudioChoiceTest : public ::testing::Test {
protected:
    // The stock file has to be in the folder before LoadTrack, which fills the row from it.
    void SetUp() override {
        TempGameFolder::Put(game.Music(kStem), kStockFile);
        soundtrack.SetGameFolder(game.Path());
        // The soundtrack is handed addresses, so a test may assign a fresh FakeAudioConverter to
        // the member, or flip its fields, and the soundtrack sees the change without another
        // SetAudio.
        soundtrack.SetAudio(&converter, &figures);
        soundtrack.LoadTrack(kSlot);
    }

    // Only prepares the dialog's answer; nothing reaches the slot until Change runs. The returned
    // path is the key for the converter's per-file figures, so those are set after this call.
    std::string Choose(const std::string& name, const std::string& bytes) {
        const std::string path = picks.MusicDir() + fakes::kSeparator + name;
        TempGameFolder::Put(path, bytes);
        dialogs.chosenFile = path;
        return path;
    }

    // True only when the error frame completed and ChangeTrack itself reported a change. An error
    // that leaves the callback early keeps `changed` false, so both kinds of failure read as no
    // change.
    bool Change() {
        bool changed = false;
        const bool completed = core::RunInErrorFrame(
            dialogs, "err_mnuContext", [&] { changed = soundtrack.ChangeTrack(kSlot); });
        return completed && changed;
    }

    std::string Music() const { return TempGameFolder::Read(game.Music(kStem)); }
    const core::TrackRow& Row() const { return soundtrack.Rows()[kSlot]; }

    TempGameFolder game;
    // Chosen files live in a folder of their own, so a listing of the game's music folder shows
    // only what the tool put or left there.
    TempGameFolder picks;
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
    FakeAudioConverter converter;
    fakes::MemoryFigures figures;
    // Declared last because it is built on references to `files` and `dialogs`: members are
    // constructed in order and destroyed in reverse, so all it uses outlives it.
    core::Soundtrack soundtrack{files, dialogs};
};

// The cases use designated initializers, which must follow the declaration order of these fields.
// The defaults describe an available converter, an untagged source and a change that goes through
// unconverted.
struct ChoiceCase {
    const char* name;
    std::string fileName;
    std::string bytes;
    bool available = true;
    std::string artist = {};  // the tags the converter finds in the source
    std::string title = {};
    // What follows: the slot's music file (empty when it stays the stock file) and its caption.
    std::string music = {};
    std::string caption = {};
    bool converted = false;
    // When set, of the expectations only `reason` is checked; `music`, `caption` and `converted`
    // are passed over.
    bool refused = false;
    std::string reason = {};  // a part of the refusal's text
};

TEST_F(AudioChoiceTest, EachKindOfChosenFileGoesInOrIsRefusedWholly) {
    const ChoiceCase cases[] = {
        {.name = "an MP3 file goes in byte for byte",
         .fileName = "song.flac",  // the name does not decide, the bytes do
         .bytes = kChosenMp3,
         .music = kChosenMp3,
         .caption = "Band - Song"},
        {.name = "a tagged FLAC file is converted and named by its tag",
         .fileName = "tagged.flac",
         .bytes = kFlac,
         .artist = "Artist",
         .title = "Title",
         .music = fakes::ID3v2Builder()
                      .Version(3)
                      .Frame("TPE1", "Artist")
                      .Frame("TIT2", "Title")
                      .Build() +
                  FakeAudioConverter::kConverted,
         .caption = "Artist - Title",
         .converted = true},
        {.name = "an untagged FLAC file is converted and stamped",
         .fileName = "bare tune.flac",
         .bytes = kFlac,
         .music = FakeAudioConverter::kConverted + core::StampedTag("bare tune"),
         .caption = "bare tune",
         .converted = true},
        {.name = "a text file is refused",
         .fileName = "notes.mp3",
         .bytes = "Not music at all.\n",
         .refused = true,
         .reason = "no audio file this tool can decode"},
        {.name = "without a converter a FLAC file is refused",
         .fileName = "tagged.flac",
         .bytes = kFlac,
         .available = false,
         .refused = true,
         .reason = core::kOnlyMp3Reason},
        {.name = "without a converter an MP3 file still goes in",
         .fileName = "song.mp3",
         .bytes = kChosenMp3,
         .available = false,
         .music = kChosenMp3,
         .caption = "Band - Song"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A backup left by the case before would make the slot count as replaced and would spoil
        // the folder listing of a refused case. Removing a file that is not there, as in the first
        // turn, is no error.
        std::filesystem::remove(game.Backup(kStem));
        dialogs.messages.clear();
        converter = FakeAudioConverter();
        converter.available = c.available;
        converter.artist = c.artist;
        converter.title = c.title;
        const std::string chosen = Choose(c.fileName, c.bytes);

        EXPECT_EQ(Change(), !c.refused);
        if (c.refused) {
            // An ASSERT ends the whole test, not just this case; it stands here because the next
            // lines index the message.
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_NE(dialogs.messages[0].text.find("\"" + chosen + "\""), std::string::npos);
            EXPECT_NE(dialogs.messages[0].text.find(c.reason), std::string::npos)
                << dialogs.messages[0].text;
            EXPECT_EQ(Music(), kStockFile);
            EXPECT_EQ(Row().Caption, core::TitleOf(kSlot));
            // No backup and no staged copy are left: the slot is as it was.
            std::vector<std::string> expected = {kStem + ".mus", host::kLockFileName};
            // The vectors are compared element by element, so the expected names are sorted rather
            // than relying on where the lock file's name falls. That file is expected to remain
            // even after a refusal.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(game.MusicFolderNames(), expected);
            continue;
        }
        // The streamed text is evaluated only when the check fails, so the index is never applied
        // to an empty list.
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
        EXPECT_EQ(Music(), c.music);
        EXPECT_EQ(Row().Caption, c.caption);
        EXPECT_EQ(TempGameFolder::Read(game.Backup(kStem)), kStockFile);
        ASSERT_EQ(converter.requests.size(), c.converted ? 1u : 0u);
        if (c.converted) {
            // The stock file's first frame gives the form to convert to; no loudness is asked.
            const host::ConvertRequest& request = converter.requests[0];
            EXPECT_EQ(request.Source, chosen);
            EXPECT_EQ(request.Format.SampleRate, 44100);
            EXPECT_EQ(request.Format.Channels, 2);
            EXPECT_EQ(request.Format.BitrateKbps, 128);
            EXPECT_FALSE(request.TargetLufs.has_value());
        }
        // A conversion is told with what it wrote; a byte copy tells nothing.
        ASSERT_EQ(soundtrack.LastConversion().has_value(), c.converted);
        // The soundtrack is the same throughout, so the check above also catches a stale result:
        // the third case converts, and by the sixth, a byte copy, its conversion must be gone.
        if (c.converted) {
            EXPECT_EQ(soundtrack.LastConversion()->SourceKind, "FLAC");
            EXPECT_EQ(soundtrack.LastConversion()->Written.SampleRate, 44100);
        }
        // Matching is never switched on in this test, so neither a copy nor a conversion may cost
        // a measurement.
        EXPECT_TRUE(converter.measured.empty());
    }
}

TEST_F(AudioChoiceTest, EveryFormOfMp3DataGoesInByteForByte) {
    const std::string tag = fakes::ID3v2Builder().Version(3).Frame("TIT2", "Song").Build();
    for (const fakes::Mp3Form& form : fakes::RealMp3Forms(tag)) {
        SCOPED_TRACE(form.name);
        SetUp();
        std::filesystem::remove(game.Backup(kStem));
        converter = FakeAudioConverter();
        // The extension contradicts the content on purpose: the bytes decide the kind, while the
        // name still supplies the stamp "form".
        Choose("form.wav", form.bytes);

        EXPECT_TRUE(Change());
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(converter.requests.empty());
        EXPECT_FALSE(soundtrack.LastConversion().has_value());
        EXPECT_EQ(soundtrack.LastCutFrame().has_value(), form.cutFrame);
        // A file whose tag names it goes in as it is; any other gets the stamp of its file name.
        const bool named = form.bytes.compare(0, tag.size(), tag) == 0;
        // The comparison for `named` clips to the form's length, so a form shorter than the tag
        // simply counts as unnamed.
        EXPECT_EQ(Music(), named ? form.bytes : form.bytes + core::StampedTag("form"));
    }
}

TEST_F(AudioChoiceTest, AReplacedSlotIsConvertedToTheFormOfItsBackup) {
    // The backup is mono at 48,000 Hz, unlike the stock file from SetUp, so the form requested
    // below can be traced to the backup.
    TempGameFolder::Put(game.Backup(kStem), fakes::Mp3Audio('B', 2000, fakes::kMono32Frames));
    TempGameFolder::Put(game.Music(kStem), kChosenMp3);
    // SetUp loaded the row from the stock file; it must be read again now that the slot holds a
    // replacement.
    soundtrack.LoadTrack(kSlot);
    Choose("x.flac", kFlac);
    ASSERT_TRUE(Change());
    ASSERT_EQ(converter.requests.size(), 1u);
    EXPECT_EQ(converter.requests[0].Format.SampleRate, 48000);
    EXPECT_EQ(converter.requests[0].Format.Channels, 1);
}

TEST_F(AudioChoiceTest, TheOpenDialogOffersTheConvertibleTypesSecond) {
    Choose("song.mp3", kChosenMp3);
    ASSERT_TRUE(Change());
    // The names and patterns are separated by NULs inside the literal, so the string is built with
    // its size; built from the pointer alone it would end after "MP3 Files".
    const char rows[] = "MP3 Files\0*.mp3\0Other Audio Files\0*.flac;*.ogg\0All files";
    // The literal's own terminating NUL ends the last row's name, and a NUL its pattern.
    EXPECT_EQ(dialogs.openRequests.back().filter,
              std::string(rows, sizeof rows) + fakes::kAllFilesPattern + '\0');
    EXPECT_EQ(dialogs.openRequests.back().defaultExt, "*.mp3");
}

struct MatchCase {
    const char* name;
    host::LoudnessFigure stock;
    host::LoudnessFigure chosen;
    int steps;  // 0: the chosen file goes in as it is
    bool peakLimited = false;
};

// In the third case the gap of 6 dB asks for four steps, but from a peak of -4.2 two steps reach
// -1.2 and a third would reach +0.3, over full scale.
TEST_F(AudioChoiceTest, MatchingShiftsAnMp3FileByWholeStepsUnderThePeakCeiling) {
    const MatchCase cases[] = {
        {.name = "quieter by 6 dB: four steps up",
         .stock = {-14.0, -1.2},
         .chosen = {-20.0, -8.0},
         .steps = 4},
        {.name = "louder by 4 dB: three steps down (4 / 1.5 rounds to 3)",
         .stock = {-18.0, -1.0},
         .chosen = {-14.0, -0.5},
         .steps = -3},
        {.name = "quieter by 6 dB, but its peak allows only two steps",
         .stock = {-14.0, -1.2},
         .chosen = {-20.0, -4.2},
         .steps = 2,
         .peakLimited = true},
        {.name = "within half a step already: byte for byte",
         .stock = {-16.0, -1.0},
         .chosen = {-16.5, -3.0},
         .steps = 0},
    };
    // Set once before the loop, since SetUp does not touch it.
    soundtrack.SetLoudnessMatching(true);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::filesystem::remove(game.Backup(kStem));
        converter = FakeAudioConverter();
        // Figures are kept by slot and file size, and the stock file has the same size in every
        // case, so an earlier case's figure would otherwise be used in place of this one's.
        figures.kept.clear();
        const std::string chosen = Choose("song.mp3", kChosenMp3);
        converter.figures = {{game.Music(kStem), c.stock}, {chosen, c.chosen}};

        ASSERT_TRUE(Change());
        if (c.steps == 0) {
            EXPECT_TRUE(converter.shifts.empty());
            EXPECT_EQ(Music(), kChosenMp3);
        } else {
            ASSERT_EQ(converter.shifts.size(), 1u);
            EXPECT_EQ(converter.shifts[0].steps, c.steps);
            EXPECT_EQ(converter.shifts[0].source, chosen);
            // The figure just measured is the one the shift works from.
            EXPECT_DOUBLE_EQ(converter.shifts[0].sourceFigure.IntegratedLufs,
                             c.chosen.IntegratedLufs);
            EXPECT_DOUBLE_EQ(converter.shifts[0].sourceFigure.TruePeakDbtp, c.chosen.TruePeakDbtp);
            // The stamp comes from the file name "song.mp3", not from the title in the chosen
            // file's tag.
            EXPECT_EQ(Music(), FakeAudioConverter::kShifted + core::StampedTag("song"));
        }
        ASSERT_TRUE(soundtrack.LastMatch().has_value());
        EXPECT_EQ(soundtrack.LastMatch()->PeakLimited, c.peakLimited);
        EXPECT_DOUBLE_EQ(soundtrack.LastMatch()->StockLufs, c.stock.IntegratedLufs);
        // For example, -14 less three steps of 1.5 reaches -18.5, half a dB under the stock's -18.
        // With no steps a match is still recorded, at the chosen file's own loudness.
        EXPECT_DOUBLE_EQ(soundtrack.LastMatch()->Reached.IntegratedLufs,
                         c.chosen.IntegratedLufs + 1.5 * c.steps);
        // The stock figure was measured from the stock music file, and is kept by its size.
        EXPECT_EQ(figures.kept.count({kSlot, kStockFile.size()}), 1u);
    }
}

TEST_F(AudioChoiceTest, WhatHasNoLoudnessToMatchGoesInUnmatchedAndSaysWhy) {
    soundtrack.SetLoudnessMatching(true);
    for (const char* why : {host::kSilentReason, host::kTooShortReason}) {
        for (const bool mp3 : {true, false}) {
            SCOPED_TRACE(std::string(why) + (mp3 ? ", MP3" : ", FLAC"));
            SetUp();
            std::filesystem::remove(game.Backup(kStem));
            converter = FakeAudioConverter();
            dialogs.messages.clear();
            const std::string chosen =
                Choose(mp3 ? "quiet.mp3" : "quiet.flac", mp3 ? kChosenMp3 : kFlac);
            // The kept figures are not cleared between turns here, which does no harm because the
            // stock figure is the same each time.
            converter.figures = {{game.Music(kStem), {-14.0, -1.0}}};
            converter.noLoudness = {{chosen, why}};

            ASSERT_TRUE(Change());
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(soundtrack.LastMatch().has_value());
            ASSERT_TRUE(soundtrack.LastUnmatched().has_value());
            EXPECT_EQ(*soundtrack.LastUnmatched(), why);
            // An MP3 file goes in byte for byte; another is converted as loud as it is.
            EXPECT_TRUE(converter.shifts.empty());
            EXPECT_EQ(Music(), mp3 ? kChosenMp3
                                   : FakeAudioConverter::kConverted + core::StampedTag("quiet"));
        }
    }
}

TEST_F(AudioChoiceTest, AFreeFormatMp3GoesInAsItIsUnmatchedAndSaysWhy) {
    soundtrack.SetLoudnessMatching(true);
    const std::string bytes =
        fakes::Mp3Audio('f', fakes::kFreeFormatFrames.length * 8, fakes::kFreeFormatFrames) +
        fakes::ID3v1Tag("Loose", "Band");
    Choose("free.mp3", bytes);
    // The converter is given neither a figure nor a reason for the chosen file, so the free-format
    // reason expected below does not come from this setup.
    converter.figures = {{game.Music(kStem), {-14.0, -1.0}}};

    ASSERT_TRUE(Change());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(soundtrack.LastMatch().has_value());
    ASSERT_TRUE(soundtrack.LastUnmatched().has_value());
    EXPECT_EQ(*soundtrack.LastUnmatched(), host::kFreeFormatReason);
    EXPECT_TRUE(converter.shifts.empty());
    EXPECT_TRUE(converter.requests.empty());
    EXPECT_EQ(Music(), bytes);
}

TEST_F(AudioChoiceTest, TheStockFigureIsMeasuredOnceAndThenFromTheBackup) {
    soundtrack.SetLoudnessMatching(true);
    Choose("one.flac", kFlac);
    converter.figures = {{game.Music(kStem), {-17.0, -1.1}}};
    ASSERT_TRUE(Change());
    ASSERT_EQ(converter.requests.size(), 1u);
    ASSERT_TRUE(converter.requests[0].TargetLufs.has_value());
    EXPECT_DOUBLE_EQ(*converter.requests[0].TargetLufs, -17.0);
    // The chosen FLAC file is not in the list: its conversion receives the target loudness instead
    // of a shift worked out from a measurement.
    EXPECT_EQ(converter.measured, std::vector<std::string>{game.Music(kStem)});

    // The slot is replaced now: the kept figure of its backup serves the next change unmeasured.
    Choose("two.flac", kFlac);
    ASSERT_TRUE(Change());
    // The count is the telling check. The converter would still answer -17 for the music path,
    // though that file is now the replacement, so the target alone could not show which source was
    // used.
    EXPECT_EQ(converter.measured.size(), 1u);
    ASSERT_EQ(converter.requests.size(), 2u);
    EXPECT_DOUBLE_EQ(*converter.requests[1].TargetLufs, -17.0);
}

// No figures are given to the converter, so measuring the stock file fails. Unlike a chosen file
// without loudness, which goes in unmatched, this stops the change before a backup is made.
TEST_F(AudioChoiceTest, AStockTrackThatCannotBeMeasuredRefusesTheMatchedChange) {
    soundtrack.SetLoudnessMatching(true);
    Choose("song.mp3", kChosenMp3);
    ASSERT_FALSE(Change());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("stock track"), std::string::npos);
    EXPECT_EQ(Music(), kStockFile);
    EXPECT_FALSE(std::filesystem::exists(game.Backup(kStem)));
}

TEST_F(AudioChoiceTest, AReplacedSlotWithoutBackupHasNoStockFigureToMatch) {
    TempGameFolder::Put(game.Music(kStem), kChosenMp3);
    soundtrack.LoadTrack(kSlot);
    soundtrack.SetLoudnessMatching(true);
    const std::string chosen = Choose("x.flac", kFlac);
    // The replacement is given a figure so that measuring it by mistake would succeed and show up
    // in `measured`.
    converter.figures = {{game.Music(kStem), {-10.0, -1.0}}};
    ASSERT_FALSE(Change());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find(core::kNoStockTrackReason), std::string::npos);
    // The replacement in the slot is not taken for its stock track.
    EXPECT_TRUE(converter.measured.empty());
    EXPECT_TRUE(converter.requests.empty());
    EXPECT_EQ(Music(), kChosenMp3);
}

TEST_F(AudioChoiceTest, WithoutAConverterMatchingSaysSoAndTheMp3GoesInAsItIs) {
    converter.available = false;
    soundtrack.SetLoudnessMatching(true);
    Choose("song.mp3", kChosenMp3);
    ASSERT_TRUE(Change());
    // The one message here is a notice, not a refusal: the change has already succeeded.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, core::kMatchingUnavailableMessage);
    EXPECT_EQ(Music(), kChosenMp3);
    EXPECT_FALSE(soundtrack.LastMatch().has_value());
}

}  // namespace
