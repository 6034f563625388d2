// Replace and restore against faults of a real file system that no file mode can fake for root:
// a full disk, a file system mounted read-only, immutable files. Each test runs in a child
// process with a mount namespace of its own and a private tmpfs, so no mount outlives it; a test
// skips itself where the machine allows no such mount.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/ChildProgram.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/PosixFileSystem.h"

namespace {

using fakes::TempGameFolder;

constexpr int kSkipped = 77;
constexpr int kSlot = 2;
const std::string kStem = core::StemOf(kSlot);
constexpr std::size_t kPage = 4096;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Enters a private mount namespace (as root, or as an unprivileged user through a user
// namespace) and mounts a tmpfs with `options` on `folder`. Answers the reason when it cannot.
std::string MountPrivateTmpfs(const std::string& folder, const std::string& options) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return Reason("no mount namespace");
        }
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Reason("cannot make mounts private");
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return Reason("cannot mount a tmpfs");
    }
    return {};
}

// Remounts the tmpfs on `folder` with new flags and options; answers the reason on failure.
std::string Remount(const std::string& folder, unsigned long flags, const char* options) {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | flags, options) != 0) {
        return Reason("cannot remount " + folder);
    }
    return {};
}

// Sets or clears the immutable flag of a file or folder, as chattr does; answers the errno of a
// failure, 0 on success.
int SetImmutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
            error = errno;
        }
    }
    ::close(fd);
    return error;
}

// Collects the failures a child process finds, for its parent to report.
class Checks {
public:
    void Expect(bool condition, const std::string& what) {
        if (!condition) {
            m_failures << "  failed: " << what << "\n";
        }
    }
    std::string Failures() const { return m_failures.str(); }

private:
    std::ostringstream m_failures;
};

using Body = std::function<std::string(Checks&, const std::string& mountPoint)>;

// The child's side: mounts its tmpfs and runs `body`, which answers a reason to skip or nothing.
int RunInChild(int reportPipe, const std::string& options, const Body& body) {
    char pattern[] = "/tmp/grvx3-fault-XXXXXX";
    std::string report;
    int exitCode = kSkipped;
    if (::mkdtemp(pattern) == nullptr) {
        report = Reason("no temporary folder");
    } else {
        report = MountPrivateTmpfs(pattern, options);
        if (report.empty()) {
            Checks checks;
            report = body(checks, pattern);
            if (report.empty()) {
                report = checks.Failures();
                exitCode = report.empty() ? 0 : 1;
            }
            ::umount2(pattern, MNT_DETACH);
        }
        ::rmdir(pattern);
    }
    [[maybe_unused]] const auto written = ::write(reportPipe, report.data(), report.size());
    return exitCode;
}

// Runs `body` in a child process with a private tmpfs mounted with `options`: the test fails
// with the failures the child reports, or skips itself with the child's reason.
void InPrivateTmpfs(const std::string& options, const Body& body) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::_exit(RunInChild(pipeEnds[1], options, body));
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kSkipped) {
        GTEST_SKIP() << report;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
}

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

// A fault of the file system under the game folder, set after the folder is filled and cleared
// after the command; each answers the reason when it cannot.
struct Fault {
    int error;  // the errno the command fails with
    std::function<std::string(const std::string& target)> set;
    std::function<std::string(const std::string& target)> clear;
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
    const std::string music(scenario.music, 'M');
    const std::string backup(scenario.backup, 'B');
    const std::string chosen(scenario.chosen, 'C');
    TempGameFolder::Put(game.Music(kStem), music);
    if (!backup.empty()) {
        TempGameFolder::Put(game.Backup(kStem), backup);
    }
    const std::string chosenPath = picks + "/big choice.mp3";
    TempGameFolder::Put(chosenPath, chosen);
    const Files before = TempGameFolder::Tree(game.MusicDir());

    host::PosixFileSystem files;
    fakes::RecordingDialogs dialogs;
    dialogs.chosenFile = chosenPath;
    core::Soundtrack soundtrack(files, dialogs);
    soundtrack.SetGameFolder(game.Path());
    const core::TrackRow row{kStem, "Name", backup.empty() ? "1" : "2", core::kRed};
    soundtrack.Row(kSlot) = row;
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
    checks.Expect(after == expected, label +
                                         "the folder holds what the failed step leaves; differ:" +
                                         Differences(after, expected));
    const core::TrackRow& shown = soundtrack.Row(kSlot);
    const core::TrackRow expectedRow = scenario.left == Left::UntaggedCopy
                                           ? core::TrackRow{kStem, "Unknown", "2", core::kRed}
                                           : row;
    checks.Expect(shown.Caption == expectedRow.Caption && shown.State == expectedRow.State &&
                      shown.ForeColor == expectedRow.ForeColor,
                  label + "the row is as the failed step leaves it");

    // The tool stays usable: with the fault gone, the same command goes through.
    dialogs.messages.clear();
    checks.Expect(runCommand(), label + "the command succeeds once the fault is gone");
    checks.Expect(dialogs.messages.empty(), label + "and reports nothing");
    Files done;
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
        const Fault full{ENOSPC,
                         [&](const std::string&) { return Remount(mountPoint, 0, "size=1m"); },
                         [&](const std::string&) { return Remount(mountPoint, 0, "size=16m"); }};
        CheckScenarios(
            checks, mountPoint,
            {
                {"change: the backup fits, the replacement does not", false, 300000, 0, 2000000,
                 Left::Backup},
                {"change: the backup of a 600 kB stock file does not fit", false, 600000, 0, 1000,
                 Left::Nothing},
                // The copy fills the last free page exactly, so only the tag finds no room.
                {"change: the stamped tag does not fit", false, 100 * kPage, 50 * kPage,
                 106 * kPage, Left::UntaggedCopy},
                {"restore: the copy of a 600 kB backup does not fit", true, 100000, 600000, 0,
                 Left::Nothing},
            },
            full);
        return std::string();
    });
}

TEST(FileSystemFaultTest, AReadOnlyFileSystemChangesNothing) {
    InPrivateTmpfs("size=4m", [](Checks& checks, const std::string& mountPoint) {
        const Fault readOnly{
            EROFS, [&](const std::string&) { return Remount(mountPoint, MS_RDONLY, nullptr); },
            [&](const std::string&) { return Remount(mountPoint, 0, nullptr); }};
        CheckScenarios(checks, mountPoint,
                       {
                           {"change of a stock slot", false, 10000, 0, 5000, Left::Nothing},
                           {"change of a replaced slot", false, 10000, 8000, 5000, Left::Nothing},
                           {"restore", true, 10000, 8000, 0, Left::Nothing},
                       },
                       readOnly);
        return std::string();
    });
}

// A folder whose files can be made immutable: the tmpfs itself where it keeps the flag, else a
// small ext4 image mounted through a loop device inside it. Answers the reason when there is
// none.
std::string ImmutableCapableFolder(const std::string& mountPoint, std::string& folder) {
    const std::string probe = mountPoint + "/probe";
    TempGameFolder::Put(probe, "");
    const int error = SetImmutable(probe, true);
    SetImmutable(probe, false);
    ::unlink(probe.c_str());
    folder = mountPoint;
    if (error == 0) {
        return {};
    }
    const std::string image = mountPoint + "/ext4.img";
    folder = mountPoint + "/ext4";
    const std::string tmpfsReason =
        std::string("the tmpfs keeps no immutable flag (") + std::strerror(error) + ") and ";
    if (::mkdir(folder.c_str(), 0700) != 0 ||
        fakes::ChildProgram({"mkfs.ext4", "-q", "-F", image, "4M"}, mountPoint).Wait().status !=
            0) {
        return tmpfsReason + "mkfs.ext4 cannot make an ext4 image";
    }
    if (fakes::ChildProgram({"mount", "-o", "loop", image, folder}, mountPoint).Wait().status !=
        0) {
        return tmpfsReason + "no loop device can mount an ext4 image";
    }
    if (const int imageError = SetImmutable(folder, false); imageError != 0) {
        return tmpfsReason + "the ext4 image keeps no flags: " + std::strerror(imageError);
    }
    return {};
}

TEST(FileSystemFaultTest, ImmutableFilesFailTheirStepCleanly) {
    InPrivateTmpfs("size=16m", [](Checks& checks, const std::string& mountPoint) {
        std::string folder;
        if (std::string reason = ImmutableCapableFolder(mountPoint, folder); !reason.empty()) {
            return reason;
        }
        auto flag = [](bool immutable) {
            return [immutable](const std::string& target) {
                const int error = SetImmutable(target, immutable);
                return error == 0 ? std::string()
                                  : "cannot set the immutable flag of " + target + ": " +
                                        std::strerror(error);
            };
        };
        CheckScenarios(checks, folder,
                       {
                           {"change: the music file is immutable", false, 10000, 0, 5000,
                            Left::Backup, Target::Music},
                           {"change: the music folder is immutable", false, 10000, 0, 5000,
                            Left::Nothing, Target::MusicFolder},
                           {"restore: the music file is immutable", true, 10000, 8000, 0,
                            Left::Nothing, Target::Music},
                           {"restore: the backup file is immutable", true, 10000, 8000, 0,
                            Left::RestoredBackupKept, Target::Backup},
                       },
                       {EPERM, flag(true), flag(false)});
        if (folder != mountPoint) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
        return std::string();
    });
}

}  // namespace
