// Applying a pack: a round trip from one game folder into another, byte for byte; packs from
// strangers refused before anything is staged, the game folder unchanged; and an import killed at
// each of its steps, after which the next run finds the slots all old or all new.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/ImportJournal.h"
#include "core/Soundtrack.h"
#include "fakes/BlockingConverter.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/ID3Builder.h"
#include "fakes/MemoryFigures.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "fakes/TwoSoundtracks.h"
#include "host/JobRunner.h"
#include "host/NativeHost.h"
#include "pack/PackExport.h"
#include "pack/PackImport.h"
#include "pack/PackReader.h"
#include "pack/zip/ZipPackCodec.h"
#include "tests/pack/PackBuilder.h"

namespace {

using fakes::TempGameFolder;
using packtest::Entry;

// Zero-based, while the manifest and the refusals count slots from 1: index 0 is written as
// "slot": 1, and a refusal about index 2 says "slot 3".
constexpr int kSlots[] = {0, 1, 2};

std::string Old(int slot) {
    return fakes::OldTrack(slot);
}

std::string New(int slot) {
    return fakes::NewTrack(slot);
}

// The pack of the three new files with their manifest, as export writes it.
std::vector<Entry> GoodEntries() {
    // The order matters to callers: the file of slot n sits at entries[n] and the manifest comes
    // last, so tests reach it with entries.back().
    pack::Manifest manifest;
    std::vector<Entry> entries;
    for (const int slot : kSlots) {
        const std::string name = core::StemOf(slot) + ".mp3";
        // Size and hash are computed from the same bytes that go into the archive, so a test that
        // changes the bytes must write the manifest again unless it wants the mismatch.
        manifest.Slots.push_back(packtest::SlotOf(slot, name, New(slot)));
        entries.push_back({.name = name, .bytes = New(slot)});
    }
    entries.push_back({.name = pack::kManifestName, .bytes = pack::ManifestJson(manifest)});
    return entries;
}

// Every file of the music folder by name, so that a test sees any byte changed and any file
// left behind.
using Snapshot = std::map<std::string, std::string>;

class PackImportTest : public ::testing::Test {
protected:
    // Only the slots of kSlots get an old file here; a test that imports into another slot has to
    // put a file there itself before it takes its snapshot.
    void SetUp() override {
        for (const int slot : kSlots) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)), Old(slot));
        }
    }

    // Reads the whole content of what lies in the music folder, so equality of two snapshots
    // covers names and bytes. An import that got as far as the lock leaves the lock file behind,
    // which is why tests erase that name before they compare.
    Snapshot Take() const {
        Snapshot files;
        for (const std::string& name : game.MusicFolderNames()) {
            files[name] = TempGameFolder::Read(game.MusicDir() + fakes::kSeparator + name);
        }
        return files;
    }

    // The pack goes into a folder apart from the game folder, so it does not show in a snapshot.
    // The path is the same on each call, and a later pack takes the place of the earlier one.
    std::string PutPack(const std::string& bytes) const {
        const std::string path = picks.In("pack.zip");
        TempGameFolder::Put(path, bytes);
        return path;
    }

    // Builds a new Soundtrack for each call, so nothing but the files on disk carries over from
    // one import to the next. The parameter `files` hides the member of that name, which lets the
    // kill test pass a faulty file system.
    pack::ImportResult Import(host::FileSystem& files, const std::string& path,
                              const pack::ImportOptions& options = {},
                              host::JobRunner* jobs = nullptr,
                              host::AudioConverter* converter = nullptr) {
        core::Soundtrack soundtrack(files, dialogs);
        soundtrack.SetGameFolder(game.Path());
        soundtrack.SetJobRunner(jobs);
        // Handed over by pointer, so it has to live until ImportPack returns; the import runs
        // wholly inside this call.
        fakes::MemoryFigures figures;
        soundtrack.SetAudio(converter, &figures);
        return pack::ImportPack(*codec, soundtrack, files, path, options);
    }

    TempGameFolder game;
    TempGameFolder picks;
    std::unique_ptr<pack::PackCodec> codec = pack::MakeZipPackCodec();
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
};

TEST_F(PackImportTest, AnExportedSoundtrackGoesIntoAnotherGameFolderByteForByte) {
    // The first folder: slot 1 stock, the others replaced, one of them untagged.
    TempGameFolder first;
    // resize_file fills the empty files with zeros up to the stock size. Slots left like this
    // count as stock and stay out of the pack, which is why only three slots are written below.
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        TempGameFolder::Put(first.Music(core::StemOf(slot)), "");
        std::filesystem::resize_file(first.Music(core::StemOf(slot)), core::StockSizeOf(slot));
    }
    TempGameFolder::Put(first.Music(core::StemOf(1)), New(1));
    TempGameFolder::Put(first.Music(core::StemOf(2)), New(2));
    TempGameFolder::Put(first.Music(core::StemOf(3)), fakes::Mp3Audio('u', 4000));
    core::Soundtrack source(files, dialogs);
    source.SetGameFolder(first.Path());
    const std::string path = picks.In("saved.zip");
    const std::vector<pack::PackSlot> written =
        pack::ExportPack(*codec, source, files, nullptr, path, "test 1");
    // Slot 0 is still stock, so the three written slots are 1, 2 and 3 in that order. Slot 3 holds
    // bare audio without a tag, so its name falls back to kUnknownName.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].Slot, 1);
    EXPECT_EQ(written[2].Slot, 3);
    EXPECT_EQ(written[2].Name, core::kUnknownName);
    // Nothing but the pack is left beside it.
    EXPECT_EQ(picks.Names(picks.Path()),
              (std::vector<std::string>{"data", "saved.zip", "vantor3.exe"}));

    // SetUp gives slot 3 no file, and the import is expected to back up an old one. It is put
    // before the snapshot so that the count of files at the end works out.
    TempGameFolder::Put(game.Music(core::StemOf(3)), Old(3));
    const Snapshot before = Take();
    const pack::ImportResult result = Import(files, path);
    ASSERT_TRUE(result.Applied) << result.Refusal;
    // The pack does not list slot 0, so the import must leave its old file alone.
    EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(0))), Old(0));
    for (const int slot : {1, 2}) {
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))), New(slot));
        EXPECT_EQ(TempGameFolder::Read(game.Backup(core::StemOf(slot))), Old(slot));
    }
    EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(3))), fakes::Mp3Audio('u', 4000));
    EXPECT_EQ(TempGameFolder::Read(game.Backup(core::StemOf(3))), Old(3));
    // The journal exists only while an import is under way; one left here would make the next run
    // believe that this import was interrupted.
    EXPECT_FALSE(TempGameFolder::Exists(core::JournalFile(game.Path())));
    EXPECT_EQ(game.MusicFolderNames().size(), before.size() + 3 + 1);  // backups and the lock
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PackImportTest, APackOfAFileTheToolCannotUseChangesNoSlot) {
    std::vector<Entry> entries = GoodEntries();
    pack::Manifest manifest;
    for (const int slot : kSlots) {
        // The manifest is given the size and hash of the bad bytes, so the pack agrees with itself
        // and the refusal has to come from what the file holds, not from a failed size or hash
        // check.
        const std::string bytes = slot == 2 ? std::string("no audio at all") : New(slot);
        manifest.Slots.push_back(
            packtest::SlotOf(slot, entries[static_cast<std::size_t>(slot)].name, bytes));
        entries[static_cast<std::size_t>(slot)].bytes = bytes;
    }
    entries.back().bytes = pack::ManifestJson(manifest);
    const Snapshot before = Take();
    const pack::ImportResult result = Import(files, PutPack(packtest::ZipOf(entries)));
    EXPECT_FALSE(result.Applied);
    EXPECT_NE(result.Refusal.find("slot 3"), std::string::npos) << result.Refusal;
    Snapshot after = Take();
    // This pack is refused later than the hostile ones below, so the lock file may be there.
    // Erasing a name that is absent does nothing.
    after.erase(host::kLockFileName);
    EXPECT_EQ(after, before);
}

// Runs each job in place and cancels it once it reports `cancelAt` of its work done (at once when
// zero), as the progress window's Cancel does.
class CancellingJobs : public host::JobRunner {
public:
    // The threshold is a share of the whole work: 0.0 cancels before the job starts, 1.0 at the
    // report of all work done, and a value above 1.0, such as 2.0, is not reached.
    explicit CancellingJobs(double cancelAt) : m_cancelAt(cancelAt) {}

    // The token and the callback live on this stack frame and are passed by address and reference.
    // That holds because the job runs to its end inside this call.
    bool Run(const host::Job& job) override {
        host::Cancellation cancel;
        // Without this case a threshold of zero would wait for the first progress report, by which
        // time the job would already have begun its work.
        if (m_cancelAt == 0.0) {
            cancel.Cancel();
        }
        return job({.Progress =
                        [&](double done) {
                            // Progress comes in jumps, so the test is "at or past", not "equal":
                            // with 0.4, a jump from 0.33 to 0.5 still cancels. Later reports
                            // cancel again, which changes nothing.
                            if (done >= m_cancelAt) {
                                cancel.Cancel();
                            }
                        },
                    .Cancel = &cancel});
    }

private:
    double m_cancelAt;
};

TEST_F(PackImportTest, ACancelBeforeTheJournalLeavesEverySlotAsItWasAndNoStagedCopy) {
    struct Case {
        const char* when;
        double cancelAt;
    };
    // With three slots, one makes up about a third of the work, so 0.3 is passed when the first is
    // done (0.33). At 1.0 all copies are staged but the journal is not yet written, so a cancel
    // must still undo everything.
    constexpr Case kCases[] = {
        {.when = "before the pack is checked", .cancelAt = 0.0},
        {.when = "once the first slot is staged", .cancelAt = 0.3},
        {.when = "once the last slot is staged", .cancelAt = 1.0},
    };
    const std::string path = PutPack(packtest::ZipOf(GoodEntries()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.when);
        CancellingJobs jobs(c.cancelAt);
        // Taken anew in each round, because the lock file left by one round is already there in
        // the next. That is also why the name is erased from both snapshots below.
        const Snapshot before = Take();
        const pack::ImportResult result = Import(files, path, {}, &jobs);
        // A cancel is an outcome of its own: neither applied nor refused, with no slots reported.
        EXPECT_TRUE(result.Cancelled);
        EXPECT_FALSE(result.Applied);
        EXPECT_TRUE(result.Refusal.empty()) << "a cancel is told nothing";
        EXPECT_TRUE(result.Slots.empty());
        Snapshot after = Take();
        after.erase(host::kLockFileName);
        Snapshot expected = before;
        expected.erase(host::kLockFileName);
        EXPECT_EQ(after, expected);
    }
    // The same runner, never cancelling, applies it.
    CancellingJobs jobs(2.0);
    // The same folder has just been through three cancelled imports, so this also shows that they
    // left nothing behind that stops a later one.
    EXPECT_TRUE(Import(files, path, {}, &jobs).Applied);
}

TEST_F(PackImportTest, ACancelWhileASlotConvertsRemovesItsPartOfACopyAndChangesNothing) {
    // The second slot's file is FLAC data, which the import converts.
    pack::Manifest manifest;
    std::vector<Entry> entries;
    for (const int slot : kSlots) {
        const std::string name = core::StemOf(slot) + ".mp3";
        // The four letters open a FLAC stream. The entry keeps its .mp3 name, so the import has to
        // go by the content to send this file to the converter.
        const std::string bytes = slot == 1 ? "fLaC" + std::string(3000, '\x42') : New(slot);
        manifest.Slots.push_back(packtest::SlotOf(slot, name, bytes));
        entries.push_back({.name = name, .bytes = bytes});
    }
    entries.push_back({.name = pack::kManifestName, .bytes = pack::ManifestJson(manifest)});
    const std::string path = PutPack(packtest::ZipOf(entries));
    // The threshold of 0.4 lies between 0.33, where the first slot is done, and 0.5, where half of
    // the second is converted (1/3 + 1/6). The cancel therefore arrives inside the conversion, not
    // between two slots.
    fakes::BlockingConverter converter;
    converter.blockOn = "Convert";
    // Half of the second slot's conversion lies past a third of the whole.
    CancellingJobs jobs(0.4);
    const Snapshot before = Take();
    const pack::ImportResult result = Import(files, path, {}, &jobs, &converter);
    EXPECT_TRUE(converter.cancelled) << "the conversion saw the cancel";
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Applied);
    Snapshot after = Take();
    after.erase(host::kLockFileName);
    EXPECT_EQ(after, before);
}

// A pack built to harm: each is refused, naming the pack, before anything is staged.
struct HostileCase {
    const char* name;
    // A function rather than the finished bytes: the table is a global, so packs built in it would
    // be made before the tests start, and an exception from WithManifest would end the program
    // instead of failing one test.
    std::function<std::string()> pack;
    const char* reason;  // a part of the refusal
};

// The good pack with one text of its manifest replaced.
std::string WithManifest(const std::string& from, const std::string& to) {
    // Only the first match is replaced, so "slot": 1, changes the first file's record. Nothing
    // else is brought into line: the archive keeps its files, and the other fields keep their
    // values.
    std::vector<Entry> entries = GoodEntries();
    std::string& json = entries.back().bytes;
    const std::size_t at = json.find(from);
    // The searched texts depend on the exact spacing ManifestJson writes. If that layout changes,
    // the test stops here with the missing text named.
    if (at == std::string::npos) {
        throw std::runtime_error("the manifest holds no " + from);
    }
    json.replace(at, from.size(), to);
    return packtest::ZipOf(entries);
}

// The good pack with one more entry, listed nowhere.
std::string WithEntry(const std::string& name) {
    std::vector<Entry> entries = GoodEntries();
    entries.push_back({.name = name, .bytes = "x"});
    return packtest::ZipOf(entries);
}

// The good pack whose first file is renamed, in the archive and in the manifest alike.
std::string WithFileNamed(const std::string& name) {
    std::vector<Entry> entries = GoodEntries();
    // Copied before the entry is renamed, since the manifest still holds the old name and is
    // searched for it.
    const std::string old = entries[0].name;
    entries[0].name = name;
    std::string& json = entries.back().bytes;
    // The quotes are part of the search, so only a complete string matches and not the stem, which
    // lacks the extension; hence the 2 added to the length. The new name is inserted without JSON
    // escaping, so it must hold no quote or backslash; the backslash case uses WithEntry instead.
    json.replace(json.find("\"" + old + "\""), old.size() + 2, "\"" + name + "\"");
    return packtest::ZipOf(entries);
}

// A pack whose one file is `bytes`, deflated, under a manifest that gives `declared` as its
// size, and which the archive declares as that size too.
std::string Declaring(const std::string& bytes, std::uint32_t declared) {
    pack::Manifest manifest;
    pack::PackSlot slot = packtest::SlotOf(0, "orbit.mp3", bytes);
    // Only the size is changed; the hash remains that of the real bytes.
    slot.Size = declared;
    manifest.Slots.push_back(slot);
    std::string zip =
        packtest::ZipOf({{.name = "orbit.mp3", .bytes = bytes, .deflate = true},
                         {.name = pack::kManifestName, .bytes = pack::ManifestJson(manifest)}});
    // Manifest and archive now tell the same lie, so comparing the two finds nothing. The pack has
    // to be refused by a limit on the declared size or by what unpacking really yields: 8 MB of
    // zeros declared as 4096 bytes is 2048 times too much.
    packtest::DeclareSize(zip, "orbit.mp3", declared);
    return zip;
}

const HostileCase kHostile[] = {
    {.name = "zip slip in the manifest",
     .pack = [] { return WithFileNamed("../../orbit.mus"); },
     .reason = "\"..\""},
    {.name = "zip slip in an entry listed nowhere",
     .pack = [] { return WithEntry("music/../../../evil.mus"); },
     .reason = "\"..\""},
    {.name = "absolute name",
     .pack = [] { return WithEntry("/tmp/evil.mus"); },
     .reason = "absolute"},
    {.name = "drive letter",
     .pack = [] { return WithFileNamed("C:orbit.mp3"); },
     .reason = "drive"},
    {.name = "backslash", .pack = [] { return WithEntry("..\\evil.mus"); }, .reason = "backslash"},
    {.name = "slot outside 1-20",
     .pack = [] { return WithManifest("\"slot\": 1,", "\"slot\": 21,"); },
     .reason = "slot 21"},
    {.name = "slot 0",
     .pack = [] { return WithManifest("\"slot\": 1,", "\"slot\": 0,"); },
     .reason = "slot 0"},
    {.name = "duplicate slot",
     .pack =
         [] {
             // Both files carry correct names, sizes and hashes, so the repeated slot number is
             // the one thing left to refuse.
             pack::Manifest manifest;
             manifest.Slots = {packtest::SlotOf(0, "a.mp3", New(0)),
                               packtest::SlotOf(0, "b.mp3", New(1))};
             return packtest::ZipOf(
                 {{.name = "a.mp3", .bytes = New(0)},
                  {.name = "b.mp3", .bytes = New(1)},
                  {.name = pack::kManifestName, .bytes = pack::ManifestJson(manifest)}});
         },
     .reason = "twice"},
    {.name = "stem not the slot's",
     .pack = [] { return WithManifest("\"stem\": \"" + core::StemOf(0), "\"stem\": \"x"); },
     .reason = "stem"},
    {.name = "wrong hash",
     .pack = [] { return WithManifest(packtest::HashOf(New(1)), std::string(64, 'a')); },
     .reason = "SHA-256"},
    {.name = "wrong size",
     .pack =
         [] {
             // One byte less than the file has, with the hash left as it was, so the size alone is
             // wrong.
             return WithManifest("\"size\": " + std::to_string(New(1).size()),
                                 "\"size\": " + std::to_string(New(1).size() - 1));
         },
     .reason = "bytes"},
    {.name = "unknown format version",
     .pack = [] { return WithManifest("\"format\": 1", "\"format\": 2"); },
     .reason = "format version 2"},
    {.name = "oversize entry",
     .pack = [] { return Declaring(New(0), 300u << 20); },
     .reason = "256 MB"},
    {.name = "entries past 2 GB",
     .pack =
         [] {
             // Nine fillers of 250 MB declare 2250 MB, past the 2048 MB of the total, while each
             // stays under the 256 MB allowed for one entry. Eight would come to only 2000 MB. The
             // archive itself stays tiny, as each filler holds one byte, and the fillers count
             // although the manifest does not list them.
             std::vector<Entry> entries = GoodEntries();
             for (int i = 0; i < 9; ++i) {
                 entries.push_back({.name = "filler" + std::to_string(i), .bytes = "f"});
             }
             std::string zip = packtest::ZipOf(entries);
             for (int i = 0; i < 9; ++i) {
                 packtest::DeclareSize(zip, "filler" + std::to_string(i), 250u << 20);
             }
             return zip;
         },
     .reason = "2 GB"},
    {.name = "zip bomb by ratio",
     .pack = [] { return Declaring(std::string(8u << 20, '\0'), 4096); },
     .reason = "orbit.mp3"},
    {.name = "not a zip", .pack = [] { return New(0); }, .reason = "no zip archive"},
    {.name = "truncated zip",
     .pack =
         [] {
             // A zip archive without a comment ends in a 22-byte end record, through which a
             // reader finds the directory. Cutting 30 bytes removes that record and the last 8
             // bytes of the directory before it.
             const std::string zip = packtest::ZipOf(GoodEntries());
             return zip.substr(0, zip.size() - 30);
         },
     .reason = "no zip archive"},
    {.name = "no manifest",
     .pack = [] { return packtest::ZipOf({{.name = "orbit.mp3", .bytes = New(0)}}); },
     .reason = "soundtrack.json"},
    {.name = "manifest past its cap",
     .pack =
         [] {
             // The padding is a valid JSON string of 2097152 blanks, so the manifest would still
             // parse and only its length is at fault.
             return WithManifest("\"format\"",
                                 "\"padding\": \"" + std::string(2u << 20, ' ') + "\", \"format\"");
         },
     .reason = "soundtrack.json"},
    {.name = "manifest that is no JSON",
     .pack = [] { return WithManifest("{", "["); },
     .reason = "no JSON object"},
};

TEST_F(PackImportTest, APackBuiltToHarmIsRefusedWithTheGameFolderUnchanged) {
    for (const HostileCase& c : kHostile) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        const std::string path = PutPack(c.pack());
        const pack::ImportResult result = Import(files, path);
        EXPECT_FALSE(result.Applied);
        EXPECT_TRUE(result.Refusal.starts_with("Cannot apply the pack \"" + path + "\": "))
            << result.Refusal;
        // The reason is checked as well as the refusal, since a pack turned away for some other
        // fault would otherwise pass for the case under test.
        EXPECT_NE(result.Refusal.find(c.reason), std::string::npos) << result.Refusal;
        // Refused before the folder's lock is taken, so not even the lock file is made.
        EXPECT_EQ(Take(), before);
    }
}

TEST_F(PackImportTest, APackIsReadOnlyAsAnOrdinaryFile) {
    const std::string path = picks.In("pack.zip");
    // A plain open of a FIFO for reading waits until someone opens it for writing, which nobody
    // does here, so an import that opened it that way would hang.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const Snapshot before = Take();
    // Unlike a hostile pack, which comes back as a result with a refusal, a path that is no
    // ordinary file is reported by an exception.
    EXPECT_THROW(Import(files, path), host::FileError);
    EXPECT_EQ(Take(), before);
}

// Where an import is killed, and which soundtrack the slots hold once the next run has found it.
enum class Stop { AtStep, BeforeStep };
// `how` decides which fields count: AtStep compares `step` alone, while BeforeStep uses
// `fileStep`, `pathEnd` and `occurrence`. `becomesNew` applies to both.
struct KillCase {
    const char* name;
    Stop how;
    pack::ImportStep step = pack::ImportStep::Staged;
    fakes::FaultyFileSystem::Step fileStep = fakes::FaultyFileSystem::Step::None;
    const char* pathEnd = "";
    int occurrence = 1;  // the file step's how many-th call on such a path
    bool becomesNew = false;
};

// The cases follow the course of an import, and the journal's rename into place divides them.
// Killed before it, the old soundtrack stays; killed after it, the next run finishes the new one,
// even when no slot or only some have been renamed.
const KillCase kKills[] = {
    {.name = "after staging", .how = Stop::AtStep, .step = pack::ImportStep::Staged},
    {.name = "after the backups", .how = Stop::AtStep, .step = pack::ImportStep::BackedUp},
    {.name = "while the journal is renamed into place",
     .how = Stop::BeforeStep,
     .fileStep = fakes::FaultyFileSystem::Step::Commit,
     .pathEnd = core::kJournalName},
    {.name = "after the journal",
     .how = Stop::AtStep,
     .step = pack::ImportStep::Journaled,
     .becomesNew = true},
    {.name = "between the first renames",
     .how = Stop::BeforeStep,
     .fileStep = fakes::FaultyFileSystem::Step::MoveOver,
     .pathEnd = ".mus",
     .occurrence = 2,
     .becomesNew = true},
    {.name = "before the last rename",
     .how = Stop::BeforeStep,
     .fileStep = fakes::FaultyFileSystem::Step::MoveOver,
     .pathEnd = ".mus",
     .occurrence = 3,
     .becomesNew = true},
    {.name = "before the journal is removed",
     .how = Stop::BeforeStep,
     .fileStep = fakes::FaultyFileSystem::Step::RemoveFile,
     .pathEnd = core::kJournalName,
     .becomesNew = true},
};

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is compared first because the subtraction in the second half would wrap round for
    // a text shorter than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(PackImportTest, AnImportKilledAtAnyStepLeavesTheOldSoundtrackOrTheNewOne) {
    const std::string path = PutPack(packtest::ZipOf(GoodEntries()));
    for (const KillCase& c : kKills) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left new files and backups, so both are reset and each case
        // starts from the same folder. remove() does not fail when there is no backup.
        for (const int slot : kSlots) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)), Old(slot));
            std::filesystem::remove(game.Backup(core::StemOf(slot)));
        }
        // The child works on the same folders on disk but on its own copy of memory, so its death
        // leaves the test process whole to play the next run.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child dies at the chosen moment as a kill would: no destructor runs, nothing is
            // cleaned up.
            fakes::FaultyFileSystem faulty;
            int seen = 0;
            faulty.beforeStep = [&](fakes::FaultyFileSystem::Step step, const std::string& at) {
                // The count is raised last in the chain, so only calls of the right kind on a
                // matching path add to it. With occurrence 2, the first .mus move passes and the
                // process ends before the second, leaving one of three slots renamed.
                if (c.how == Stop::BeforeStep && step == c.fileStep && EndsWith(at, c.pathEnd) &&
                    ++seen == c.occurrence) {
                    ::_exit(0);
                }
            };
            pack::ImportOptions options;
            options.AtStep = [&](pack::ImportStep step) {
                if (c.how == Stop::AtStep && step == c.step) {
                    ::_exit(0);
                }
            };
            // If the import returns, the chosen moment was not reached. The exit status 1 that
            // follows tells the parent so, and keeps the child from running on into the rest of
            // the test.
            Import(faulty, path, options);
            ::_exit(1);
        }
        int status = 0;
        // Waiting makes sure the child is gone before recovery touches the same folder. The check
        // after it also tells a planned exit from a death by signal.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import was not stopped";

        // The next run, as `list` starts.
        core::Soundtrack next(files, dialogs);
        next.SetGameFolder(game.Path());
        // Recovery comes before the track list is loaded, because the rows take their captions
        // from the files and would otherwise show the slots as the kill left them.
        next.RecoverInterruptedImport();
        next.LoadTrackList();
        for (const int slot : kSlots) {
            EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(slot))),
                      c.becomesNew ? New(slot) : Old(slot))
                << "slot " << slot + 1;
            // The caption counts from zero, unlike the trace message above: slot index 1 reads
            // "Band - New 1" or "Band - Old 1".
            EXPECT_EQ(
                next.Rows()[static_cast<std::size_t>(slot)].Caption,
                "Band - " + std::string(c.becomesNew ? "New " : "Old ") + std::to_string(slot));
        }
        // Holds for both outcomes: a journal still there would make a later run recover again, and
        // would carry over into the next case.
        EXPECT_FALSE(TempGameFolder::Exists(core::JournalFile(game.Path())));
    }
}

}  // namespace
