// Replace and restore on a real full disk: a 1 MiB tmpfs mounted in a mount namespace of a child
// process, so the mount never outlives the test. Skips itself where the machine allows no mount.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/Catalogue.h"
#include "core/ErrorFrame.h"
#include "core/Soundtrack.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/PosixFileSystem.h"

namespace {

constexpr int kSkipped = 77;
constexpr int kSlot = 2;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// Enters a private mount namespace (as root, or as an unprivileged user through a user
// namespace) and mounts a 1 MiB tmpfs on `folder`. Answers the reason when it cannot.
std::string MountSmallTmpfs(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("no mount namespace: ") + std::strerror(errno);
        }
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("cannot make mounts private: ") + std::strerror(errno);
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0) {
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    return {};
}

class Checks {
public:
    void Expect(bool condition, const std::string& what) {
        if (!condition) {
            m_failures << "  failed: " << what << "\n";
        }
    }
    int Report(int skipPipe) const {
        const std::string failures = m_failures.str();
        if (failures.empty()) {
            return 0;
        }
        [[maybe_unused]] const auto written = ::write(skipPipe, failures.data(), failures.size());
        return 1;
    }

private:
    std::ostringstream m_failures;
};

// One command on a full disk, checked: it fails through the error frame with the system's
// reason, and leaves exactly the files it found.
void CheckFullDisk(Checks& checks, const std::string& mountPoint, const std::string& picks,
                   bool restore, std::size_t musicSize, std::size_t backupSize,
                   std::size_t chosenSize) {
    fakes::TempGameFolder game(mountPoint);
    const std::string stem = core::StemOf(kSlot);
    const std::string music(musicSize, 'M');
    const std::string backup(backupSize, 'B');
    fakes::TempGameFolder::Put(game.Music(stem), music);
    if (backupSize > 0) {
        fakes::TempGameFolder::Put(game.Backup(stem), backup);
    }
    const std::string chosenPath = picks + "/big choice.mp3";
    fakes::TempGameFolder::Put(chosenPath, std::string(chosenSize, 'C'));
    const std::vector<std::string> namesBefore = game.MusicFolderNames();

    host::PosixFileSystem files;
    fakes::RecordingDialogs dialogs;
    dialogs.chosenFile = chosenPath;
    core::Soundtrack soundtrack(files, dialogs);
    soundtrack.SetGameFolder(game.Path());
    soundtrack.Row(kSlot) = {stem, "Name", backupSize > 0 ? "2" : "1", core::kRed};

    const bool completed = core::RunInErrorFrame(dialogs, "err_mnuContext", [&] {
        restore ? soundtrack.RestoreTrack(kSlot) : soundtrack.ChangeTrack(kSlot);
    });
    const std::string label = restore ? "restore: " : "change: ";
    checks.Expect(!completed, label + "the command fails");
    checks.Expect(dialogs.messages.size() == 1 && dialogs.messages[0].title == "err_mnuContext" &&
                      dialogs.messages[0].text.find(std::strerror(ENOSPC)) != std::string::npos,
                  label + "the error frame names the full disk");
    checks.Expect(fakes::TempGameFolder::Read(game.Music(stem)) == music,
                  label + "the music file is intact");
    const std::vector<std::string> namesAfter = game.MusicFolderNames();
    if (!restore && backupSize == 0 && namesAfter.size() == 2) {
        // A backup that fitted stays made, and holds the stock file.
        checks.Expect(fakes::TempGameFolder::Read(game.Backup(stem)) == music,
                      label + "the backup holds the stock file");
    } else {
        checks.Expect(namesAfter == namesBefore, label + "no file is added or removed");
    }
    if (backupSize > 0) {
        checks.Expect(fakes::TempGameFolder::Read(game.Backup(stem)) == backup,
                      label + "the backup is intact");
    }
    for (const std::string& name : namesAfter) {
        checks.Expect(name.find(host::kStagingSuffix) == std::string::npos,
                      label + "no temporary file is left: " + name);
    }
    checks.Expect(soundtrack.Row(kSlot).Caption == "Name", label + "the row is unchanged");
}

int RunOnFullDisk(int reportPipe) {
    fakes::TempGameFolder picks;
    char pattern[] = "/tmp/grvx3-full-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return kSkipped;
    }
    const std::string mountPoint = pattern;
    const std::string reason = MountSmallTmpfs(mountPoint);
    if (!reason.empty()) {
        [[maybe_unused]] const auto written = ::write(reportPipe, reason.data(), reason.size());
        ::rmdir(pattern);
        return kSkipped;
    }
    Checks checks;
    // The backup fits, the 2 MB replacement does not.
    CheckFullDisk(checks, mountPoint, picks.MusicDir(), false, 300000, 0, 2000000);
    // The backup of a 600 kB stock file does not fit beside it.
    CheckFullDisk(checks, mountPoint, picks.MusicDir(), false, 600000, 0, 1000);
    // The copy of a 600 kB backup does not fit beside it and the replacement.
    CheckFullDisk(checks, mountPoint, picks.MusicDir(), true, 100000, 600000, 0);
    ::umount(mountPoint.c_str());
    ::rmdir(pattern);
    return checks.Report(reportPipe);
}

TEST(FullDiskTest, ReplaceAndRestoreFailCleanlyWhenTheDiskIsFull) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::_exit(RunOnFullDisk(pipeEnds[1]));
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
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << report << ")";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
}

}  // namespace
