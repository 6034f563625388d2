#pragma once

// Faults of a real file system that no file mode can fake for root: a full disk, a file system
// mounted read-only, immutable files. A test body runs in a child process with a mount namespace
// of its own and a private tmpfs, so no mount outlives it; the test skips itself where the
// machine allows no such mount.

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
#include <sstream>
#include <string>

#include "fakes/ChildProgram.h"
#include "fakes/ScratchFolder.h"

namespace fakes {

namespace tmpfs_detail {

constexpr int kSkipped = 77;

inline bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

inline std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace tmpfs_detail

// Enters a private mount namespace (as root, or as an unprivileged user through a user
// namespace) and mounts a tmpfs with `options` on `folder`. Answers the reason when it cannot.
inline std::string MountPrivateTmpfs(const std::string& folder, const std::string& options) {
    using tmpfs_detail::Reason;
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return Reason("no mount namespace");
        }
        tmpfs_detail::WriteFile("/proc/self/setgroups", "deny");
        tmpfs_detail::WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        tmpfs_detail::WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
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
inline std::string Remount(const std::string& folder, unsigned long flags, const char* options) {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | flags, options) != 0) {
        return tmpfs_detail::Reason("cannot remount " + folder);
    }
    return {};
}

// Sets or clears the immutable flag of a file or folder, as chattr does; answers the errno of a
// failure, 0 on success.
inline int SetImmutable(const std::string& path, bool immutable) {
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

// A test body in the child: it answers a reason to skip, or nothing once it ran its checks.
using TmpfsBody = std::function<std::string(Checks&, const std::string& mountPoint)>;

namespace tmpfs_detail {

// The child's side: mounts its tmpfs and runs `body`, which answers a reason to skip or nothing.
inline int RunInChild(int reportPipe, const std::string& options, const TmpfsBody& body) {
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

}  // namespace tmpfs_detail

// Runs `body` in a child process with a private tmpfs mounted with `options`: the test fails
// with the failures the child reports, or skips itself with the child's reason.
inline void InPrivateTmpfs(const std::string& options, const TmpfsBody& body) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::_exit(tmpfs_detail::RunInChild(pipeEnds[1], options, body));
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
    if (WEXITSTATUS(status) == tmpfs_detail::kSkipped) {
        GTEST_SKIP() << report;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
}

// A folder whose files can be made immutable: the tmpfs itself where it keeps the flag, else an
// ext4 image of `imageSize` (as mkfs.ext4 reads a size) mounted through a loop device inside it.
// Answers the reason when there is none.
inline std::string ImmutableCapableFolder(const std::string& mountPoint, std::string& folder,
                                          const std::string& imageSize = "4M") {
    const std::string probe = mountPoint + "/probe";
    ScratchFolder::Put(probe, "");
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
        ChildProgram({"mkfs.ext4", "-q", "-F", image, imageSize}, mountPoint).Wait().status != 0) {
        return tmpfsReason + "mkfs.ext4 cannot make an ext4 image";
    }
    if (ChildProgram({"mount", "-o", "loop", image, folder}, mountPoint).Wait().status != 0) {
        return tmpfsReason + "no loop device can mount an ext4 image";
    }
    if (const int imageError = SetImmutable(folder, false); imageError != 0) {
        return tmpfsReason + "the ext4 image keeps no flags: " + std::strerror(imageError);
    }
    return {};
}

// A fault of the file system under a game folder, set after the folder is filled and cleared
// after the command; each answers the reason when it cannot.
struct Fault {
    int error;  // the errno the command fails with
    std::function<std::string(const std::string& target)> set;
    std::function<std::string(const std::string& target)> clear;
};

// The tmpfs on `mountPoint` shrinks to 1 MiB (256 pages) while the fault stands and grows to
// 16 MiB when it is cleared.
inline Fault FullTmpfs(const std::string& mountPoint) {
    return {ENOSPC, [mountPoint](const std::string&) { return Remount(mountPoint, 0, "size=1m"); },
            [mountPoint](const std::string&) { return Remount(mountPoint, 0, "size=16m"); }};
}

// The tmpfs on `mountPoint` is mounted read-only while the fault stands.
inline Fault ReadOnlyTmpfs(const std::string& mountPoint) {
    return {EROFS,
            [mountPoint](const std::string&) { return Remount(mountPoint, MS_RDONLY, nullptr); },
            [mountPoint](const std::string&) { return Remount(mountPoint, 0, nullptr); }};
}

// The target file or folder is immutable while the fault stands.
inline Fault ImmutableTarget() {
    auto flag = [](bool immutable) {
        return [immutable](const std::string& target) {
            const int error = SetImmutable(target, immutable);
            return error == 0
                       ? std::string()
                       : "cannot set the immutable flag of " + target + ": " + std::strerror(error);
        };
    };
    return {EPERM, flag(true), flag(false)};
}

}  // namespace fakes
