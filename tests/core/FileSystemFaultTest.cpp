// Replace and restore against faults of a real file system that no file mode can fake for root:
// a full disk, a file system mounted read-only, immutable files, each on a private tmpfs.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/PrivateTmpfs.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/posix/PosixFileSystem.h"

namespace {

using fakes::Checks;
using fakes::Fault;
using fakes::InPrivateTmpfs;
using fakes::TempGameFolder;

constexpr int kSlot = 2;
const std::string kStem = core::StemOf(kSlot);
constexpr std::size_t kPage = 4096;

// What a failing command leaves in the music folder, step by step as replace and restore go.
enum class Left {
    Nothing,            // every file as it was
    Backup,             // only the backup, made from the stock file
    UntaggedCopy,       // the chosen file whole in the slot's place, without its tag
    RestoredBackupKept  // the backup copied back, the backup file still there
};

// The file or folder that a fault sets on, where it sets on one.
enum class Target { Music, Backup, MusicFolder };

struct Scenario {
    const char* name;
    bool restore;
    std::size_t music;   // the music file's length
    std::size_t backup;  // the backup file's length; 0 for none, the slot then being stock
    std::size_t chosen;  // the length of the chosen file, which has no tag
    Left left;
    Target target = Target::Music;
};

using Files = std::map<std::string, std::string>;

// Shows which names differ, for a failure's message.
std::string Differences(const Files& actual, const Files& expected) {
    std::string names;
    for (const auto& [name, bytes] : actual) {
        const auto it = expected.find(name);
        if (it == expected.end() || it->second != bytes) {
            names += " " + name;
        }
    }
    for (const auto& [name, bytes] : expected) {
        if (actual.count(name) == 0) {
            names += " (missing) " + name;
        }
    }
    return names;
}

// One command against one fault: it fails through the error frame with the system's reason and
// leaves what `scenario.left` says, no temporary file among it; once the fault is cleared, the
// same command succeeds.
void CheckScenario(Checks& checks, const std::string& folder, const std::string& picks,
                   const Scenario& scenario, const Fault& fault) {
    TempGameFolder game(folder);
    host::PosixFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack(files, dialogs);
    soundtrack.SetGameFolder(game.Path());
    // The row is named as start-up names it, from a file that gives the stock title when the
    // slot has no backup and a name of its own when it has one; the command's music file then
    // takes that file's place. A row the command leaves alone keeps that name, so a row read again
    // from an untagged music file shows.
    TempGameFolder::Put(
        game.Music(kStem),
        fakes::ID3v1TagNaming(scenario.backup == 0 ? core::TitleOf(kSlot) : "Band - Name"));
    soundtrack.LoadTrack(kSlot);
    const core::TrackRow row = soundtrack.Rows()[kSlot];

    // The command decides from the music file as it finds it under the folder's lock: without a
    // backup the slot holds its stock track, a file whose tags give the stock title; with one it
    // holds an untagged replacement.
    const std::string music = scenario.backup == 0 ? std::string(scenario.music - 128, 'M') +
                                                         fakes::ID3v1TagNaming(core::TitleOf(kSlot))
                                                   : std::string(scenario.music, 'M');
    const std::string backup(scenario.backup, 'B');
    const std::string chosen = fakes::Mp3Audio('C', scenario.chosen);
    TempGameFolder::Put(game.Music(kStem), music);
    if (!backup.empty()) {
        TempGameFolder::Put(game.Backup(kStem), backup);
    }
    const std::string chosenPath = picks + "/big choice.mp3";
    TempGameFolder::Put(chosenPath, chosen);
    const Files before = TempGameFolder::Tree(game.MusicDir());

    dialogs.chosenFile = chosenPath;
    auto runCommand = [&] {
        return core::RunInErrorFrame(dialogs, "err_mnuContext", [&] {
            scenario.restore ? soundtrack.RestoreTrack(kSlot) : soundtrack.ChangeTrack(kSlot);
        });
    };

    const std::string target = scenario.target == Target::MusicFolder ? game.MusicDir()
                               : scenario.target == Target::Backup    ? game.Backup(kStem)
                                                                      : game.Music(kStem);
    const std::string label = std::string(scenario.name) + ": ";
    const std::string setFailure = fault.set(target);
    checks.Expect(setFailure.empty(), label + setFailure);
    const bool completed = runCommand();
    const std::string clearFailure = fault.clear(target);
    checks.Expect(clearFailure.empty(), label + clearFailure);

    checks.Expect(!completed, label + "the command fails");
    const std::string reason = std::strerror(fault.error);
    checks.Expect(dialogs.messages.size() == 1 && dialogs.messages[0].title == "err_mnuContext" &&
                      dialogs.messages[0].text.find(reason) != std::string::npos,
                  label + "the error frame names the reason: " + reason);
    Files expected = before;
    if (scenario.left == Left::Backup) {
        expected[kStem + ".orig.mus"] = music;
    } else if (scenario.left == Left::UntaggedCopy) {
        expected[kStem + ".mus"] = chosen;
    } else if (scenario.left == Left::RestoredBackupKept) {
        expected[kStem + ".mus"] = backup;
    }
    const Files after = TempGameFolder::Tree(game.MusicDir());
    // The folder's lock file is made by the first command that can make a file there, and stays.
    if (after.count(host::kLockFileName) != 0) {
        expected[host::kLockFileName] = "";
    }
    checks.Expect(after == expected, label +
                                         "the folder holds what the failed step leaves; differ:" +
                                         Differences(after, expected));
    const core::TrackRow& shown = soundtrack.Rows()[kSlot];
    const core::TrackRow expectedRow =
        scenario.left == Left::UntaggedCopy
            ? core::TrackRow{kStem, "Unknown", core::SlotState::Replaced}
            : row;
    checks.Expect(shown.Caption == expectedRow.Caption && shown.State == expectedRow.State,
                  label + "the row is as the failed step leaves it");

    // The tool stays usable: with the fault gone, the same command goes through.
    dialogs.messages.clear();
    checks.Expect(runCommand(), label + "the command succeeds once the fault is gone");
    checks.Expect(dialogs.messages.empty(), label + "and reports nothing");
    Files done = {{host::kLockFileName, ""}};
    if (scenario.restore) {
        done[kStem + ".mus"] = backup;
    } else {
        done[kStem + ".mus"] = chosen + core::StampedTag("big choice");
        done[kStem + ".orig.mus"] = backup.empty() ? music : backup;
    }
    const Files afterRetry = TempGameFolder::Tree(game.MusicDir());
    checks.Expect(afterRetry == done, label + "the retry leaves the slot done; differ:" +
                                          Differences(afterRetry, done));
}

void CheckScenarios(Checks& checks, const std::string& folder,
                    std::initializer_list<Scenario> scenarios, const Fault& fault) {
    TempGameFolder picks;
    for (const Scenario& scenario : scenarios) {
        CheckScenario(checks, folder, picks.MusicDir(), scenario, fault);
    }
}

TEST(FileSystemFaultTest, AFullDiskFailsEachStepCleanly) {
    InPrivateTmpfs("size=1m", [](Checks& checks, const std::string& mountPoint) {
        // Each command starts on a 1 MiB tmpfs (256 pages); the retry gets 16 MiB.
        CheckScenarios(
            checks, mountPoint,
            {
                // The replacement is copied before the backup, so none is kept for it.
                {.name = "change: the backup would fit, the replacement does not",
                 .restore = false,
                 .music = 300000,
                 .backup = 0,
                 .chosen = 2000000,
                 .left = Left::Nothing},
                {.name = "change: the backup of a 600 kB stock file does not fit",
                 .restore = false,
                 .music = 600000,
                 .backup = 0,
                 .chosen = 1000,
                 .left = Left::Nothing},
                // The copy fills the last free page exactly, so only the tag finds no room.
                {.name = "change: the stamped tag does not fit",
                 .restore = false,
                 .music = 100 * kPage,
                 .backup = 50 * kPage,
                 .chosen = 106 * kPage,
                 .left = Left::UntaggedCopy},
                {.name = "restore: the copy of a 600 kB backup does not fit",
                 .restore = true,
                 .music = 100000,
                 .backup = 600000,
                 .chosen = 0,
                 .left = Left::Nothing},
            },
            fakes::FullTmpfs(mountPoint));
        return std::string();
    });
}

TEST(FileSystemFaultTest, AReadOnlyFileSystemChangesNothing) {
    InPrivateTmpfs("size=4m", [](Checks& checks, const std::string& mountPoint) {
        CheckScenarios(checks, mountPoint,
                       {
                           {.name = "change of a stock slot",
                            .restore = false,
                            .music = 10000,
                            .backup = 0,
                            .chosen = 5000,
                            .left = Left::Nothing},
                           {.name = "change of a replaced slot",
                            .restore = false,
                            .music = 10000,
                            .backup = 8000,
                            .chosen = 5000,
                            .left = Left::Nothing},
                           {.name = "restore",
                            .restore = true,
                            .music = 10000,
                            .backup = 8000,
                            .chosen = 0,
                            .left = Left::Nothing},
                       },
                       fakes::ReadOnlyTmpfs(mountPoint));
        return std::string();
    });
}

TEST(FileSystemFaultTest, ImmutableFilesFailTheirStepCleanly) {
    InPrivateTmpfs("size=16m", [](Checks& checks, const std::string& mountPoint) {
        std::string folder;
        if (std::string reason = fakes::ImmutableCapableFolder(mountPoint, folder);
            !reason.empty()) {
            return reason;
        }
        CheckScenarios(checks, folder,
                       {
                           {.name = "change: the music file is immutable",
                            .restore = false,
                            .music = 10000,
                            .backup = 0,
                            .chosen = 5000,
                            .left = Left::Backup,
                            .target = Target::Music},
                           {.name = "change: the music folder is immutable",
                            .restore = false,
                            .music = 10000,
                            .backup = 0,
                            .chosen = 5000,
                            .left = Left::Nothing,
                            .target = Target::MusicFolder},
                           {.name = "restore: the music file is immutable",
                            .restore = true,
                            .music = 10000,
                            .backup = 8000,
                            .chosen = 0,
                            .left = Left::Nothing,
                            .target = Target::Music},
                           {.name = "restore: the backup file is immutable",
                            .restore = true,
                            .music = 10000,
                            .backup = 8000,
                            .chosen = 0,
                            .left = Left::RestoredBackupKept,
                            .target = Target::Backup},
                       },
                       fakes::ImmutableTarget());
        if (folder != mountPoint) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
        return std::string();
    });
}

}  // namespace
