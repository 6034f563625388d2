#include "host/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

#include "host/AsciiCase.h"
#include "host/FailureText.h"
#include "host/FileError.h"
#include "host/FolderLock.h"
#include "host/PathRules.h"
#include "host/ReadableFile.h"
#include "host/StagedFile.h"
#include "host/posix/AnyCasePath.h"
#include "host/posix/StagedCopyRegistry.h"

namespace host {

namespace {

[[noreturn]] void Fail(int error, const std::string& operation) {
    throw FileError(std::error_code(error, std::generic_category()), operation);
}

// How many names a copy tries before it gives up, all of them held by other files.
constexpr int kNameAttempts = 100;

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Hands the descriptor on to a new owner.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes now and answers the close's errno, 0 on success.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return (fd >= 0 && ::close(fd) != 0) ? errno : 0;
    }
    void Reset() { Close(); }

private:
    int m_fd;
};

// Answers `fd` when it is open on a regular file, whose status it leaves in `info`; otherwise
// closes it and answers -1 with errno telling why (a folder is EISDIR, anything else EINVAL).
int KeepIfRegularFile(int fd, struct stat& info) {
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO or device of that name from stalling
// the tool; anything that is not a regular file counts as no file.
int OpenRegularFile(const std::string& nativePath, struct stat& info) {
    if (nativePath.empty()) {
        errno = ENOENT;
        return -1;
    }
    return KeepIfRegularFile(
        ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), info);
}

class PosixReadableFile : public ReadableFile {
public:
    PosixReadableFile(int fd, std::uint64_t length, std::string path)
        : m_fd(fd), m_length(length), m_path(std::move(path)) {}

    std::uint64_t Length() override { return m_length; }

    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got =
                ::pread(m_fd.Get(), out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                Fail(errno, CannotRead(m_path));
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    Descriptor m_fd;
    std::uint64_t m_length;
    std::string m_path;
};

// The regular file at `nativePath` opened for reading; nullptr, with errno telling why, when it
// cannot be.
std::unique_ptr<ReadableFile> OpenReadable(const std::string& nativePath) {
    struct stat info {};
    const int fd = OpenRegularFile(nativePath, info);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<PosixReadableFile>(fd, static_cast<std::uint64_t>(info.st_size),
                                               nativePath);
}

// Copies everything from `in` to `out` in the kernel; falls back to plain reads and writes where
// the file systems cannot copy between each other. Counts the bytes in `copied` and tells `watch`
// their number before each piece. Answers the failing call's errno, 0 on success.
//
// Each piece the kernel has copied starts on its way to the disk at once: the copy is flushed
// before its commit anyway, and that flush then waits for the last pieces only rather than for the
// whole file, which makes a change of a 100 MB file a fifth quicker.
int CopyContents(int in, int out, std::uint64_t& copied, const PosixFileSystem::CopyWatch& watch) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    bool kernelCopy = true;
    for (;;) {
        if (watch) {
            watch(copied);
        }
        if (kernelCopy) {
            const ssize_t piece = ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0);
            if (piece > 0) {
                // Only a start: where the file system cannot, the commit's flush writes it all.
                ::sync_file_range(out, static_cast<off_t>(copied), piece, SYNC_FILE_RANGE_WRITE);
                copied += static_cast<std::uint64_t>(piece);
                continue;
            }
            if (piece == 0) {
                return 0;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EPERM) {
                kernelCopy = false;
                continue;
            }
            return errno;
        }
        char buffer[1 << 16];
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put =
                ::write(out, buffer + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            written += put;
        }
        copied += static_cast<std::uint64_t>(got);
    }
}

std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : nativePath.substr(0, slash);
}

// The name after the last "/".
std::string NameOf(const std::string& nativePath) {
    return nativePath.substr(nativePath.rfind('/') + 1);
}

// Which file a path names: its device and inode.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// The files a path stands for: a link itself and the file it leads to, or one file twice.
std::optional<std::pair<FileId, FileId>> IdsOf(int folder, const char* path) {
    struct stat itself {};
    if (::fstatat(folder, path, &itself, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    struct stat target {};
    const bool leads = ::fstatat(folder, path, &target, 0) == 0;
    return std::pair{IdOf(itself), IdOf(leads ? target : itself)};
}

// Each staged copy of this process gets the next number, so that no two share a name.
std::uint64_t NextCopyNumber() {
    static std::atomic<std::uint64_t> count{0};
    return ++count;
}

// Renames `from` to `to` unless `to` names anything, a dangling link included: in one step where
// the file system can (Linux 3.15 and later on local file systems), else after a look at `to`,
// which the holder of the folder's lock may take, as no other run makes a file there meanwhile.
int RenameToNewName(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    struct stat there {};
    if (::lstat(to, &there) == 0) {
        errno = EEXIST;
        return -1;
    }
    return errno == ENOENT ? ::rename(from, to) : -1;
}

// Makes the names made, renamed or removed in the folder `nativeFolder` durable; a folder that
// cannot be flushed is no failure of the files in it, which are complete by then.
void FlushNativeFolder(const std::string& nativeFolder) {
    Descriptor folder(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) {
        ::fsync(folder.Get());
    }
}

class PosixStagedFile : public StagedFile {
public:
    PosixStagedFile(int fd, int entry, std::string tempPath, std::string targetPath,
                    std::string source)
        : m_fd(fd),
          m_entry(entry),
          m_tempPath(std::move(tempPath)),
          m_targetPath(std::move(targetPath)),
          m_source(std::move(source)) {}

    ~PosixStagedFile() override {
        if (!m_committed) {
            m_fd.Reset();
            ::unlink(m_tempPath.c_str());
            ForgetStagedCopy(m_entry);
        }
    }

    const std::string& Path() const override { return m_tempPath; }

    // The open copy, for the file system to fill.
    int Fd() const { return m_fd.Get(); }

    std::uint64_t Length() override {
        struct stat info {};
        if (::fstat(m_fd.Get(), &info) != 0) {
            Fail(errno, CannotRead(m_tempPath));
        }
        return static_cast<std::uint64_t>(info.st_size);
    }

    void WriteAt(std::uint64_t offset, const std::string& bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::pwrite(m_fd.Get(), bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                Fail(errno, CannotWriteTo(m_targetPath));
            }
            done += static_cast<std::size_t>(put);
        }
    }

    void Commit() override { Finish(false); }
    void CommitNew() override { Finish(true); }

    void Keep() override {
        Flush();
        m_committed = true;
        ForgetStagedCopy(m_entry);
    }

private:
    // Puts the copy's bytes on the disk and closes it.
    void Flush() {
        const std::string copying = CannotCopy(m_source, m_targetPath);
        if (::fsync(m_fd.Get()) != 0) {
            Fail(errno, copying);
        }
        if (const int error = m_fd.Close(); error != 0) {
            Fail(error, copying);
        }
    }

    void Finish(bool newName) {
        Flush();
        const std::string copying = CannotCopy(m_source, m_targetPath);
        if (newName) {
            if (RenameToNewName(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
                Fail(errno, copying);
            }
        } else if (::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
            Fail(errno, CannotReplace(m_targetPath));
        }
        m_committed = true;
        ForgetStagedCopy(m_entry);
        FlushNativeFolder(FolderOf(m_targetPath));
    }

    Descriptor m_fd;
    int m_entry;  // in the table of copies that a stop removes
    std::string m_tempPath;
    std::string m_targetPath;
    std::string m_source;
    bool m_committed = false;
};

// How long a lock that another holds is left before it is asked for again.
constexpr auto kLockPoll = std::chrono::milliseconds(10);

class PosixFolderLock : public FolderLock {
public:
    explicit PosixFolderLock(int fd) : m_fd(fd) {}

private:
    Descriptor m_fd;  // closing it releases the lock
};

// Opens the lock file at `path` for reading, which is all flock asks. One that is not there yet
// is made readable to all, whatever the umask, so that every user who may change the game can
// take it. A link or anything but a regular file is refused. Answers -1 with errno on failure.
int OpenLockFile(const std::string& path) {
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    for (;;) {
        int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
        fd = ::open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) {
            continue;  // removed since; made anew
        }
        struct stat info {};
        return KeepIfRegularFile(fd, info);
    }
}

// True when `path` still names the file open at `fd`, or names nothing the system lets us see.
bool StillNamed(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        return errno != ENOENT;
    }
    return ::fstat(fd, &held) == 0 && IdOf(held) == IdOf(named);
}

}  // namespace

class PosixFileSystem::SharedListings final : public ListingScope {
public:
    explicit SharedListings(PosixFileSystem& files) : m_files(files) {
        const std::lock_guard<std::mutex> hold(m_files.m_listingsMutex);
        ++m_files.m_scopes;
    }
    ~SharedListings() override {
        const std::lock_guard<std::mutex> hold(m_files.m_listingsMutex);
        if (--m_files.m_scopes == 0) {
            m_files.m_listings = FolderListings();
        }
    }
    SharedListings(const SharedListings&) = delete;
    SharedListings& operator=(const SharedListings&) = delete;

private:
    PosixFileSystem& m_files;
};

std::unique_ptr<ListingScope> PosixFileSystem::ShareListings() {
    return std::make_unique<SharedListings>(*this);
}

std::string PosixFileSystem::Native(const std::string& path) {
    const std::lock_guard<std::mutex> hold(m_listingsMutex);
    return PathInAnyCase(path, m_scopes > 0 ? &m_listings : nullptr);
}

bool PosixFileSystem::FileExists(const std::string& path) {
    if (HoldsNulByte(path)) {
        return false;
    }
    struct stat info {};
    const int fd = OpenRegularFile(Native(path), info);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::uint64_t PosixFileSystem::FileLength(const std::string& path) {
    RefuseNulByte(path);
    const std::string native = Native(path);
    struct stat info {};
    Descriptor fd(OpenRegularFile(native, info));
    if (!fd.Valid()) {
        Fail(errno, CannotOpen(native));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenRead(const std::string& path) {
    RefuseNulByte(path);
    const std::string native = Native(path);
    std::unique_ptr<ReadableFile> file = OpenReadable(native);
    if (!file) {
        Fail(errno, CannotOpen(native));
    }
    return file;
}

std::unique_ptr<ReadableFile> PosixFileSystem::TryOpenRead(const std::string& path) {
    if (HoldsNulByte(path)) {
        return nullptr;
    }
    return OpenReadable(Native(path));
}

namespace {

// A new staged file beside `nativeTarget`, under a name of this process's own, made anew: a file
// that holds it already, left by a dead process with the same number or put there by anyone, is
// never written or removed. The copy is entered in the table that a stop empties before any byte
// goes in, so that a stopped program leaves no copy behind.
std::unique_ptr<PosixStagedFile> MakeStagedFile(const std::string& nativeTarget,
                                                const std::string& nativeSource,
                                                const std::string& operation) {
    std::string tempPath;
    int out = -1;
    int entry = -1;
    for (int attempt = 1; out < 0; ++attempt) {
        tempPath =
            StagingPath(nativeTarget, static_cast<std::uint64_t>(::getpid()), NextCopyNumber());
        out = CreateStagedCopy(tempPath, entry);
        if (out < 0 && (errno != EEXIST || attempt == kNameAttempts)) {
            Fail(errno, operation);
        }
    }
    return std::make_unique<PosixStagedFile>(out, entry, tempPath, nativeTarget, nativeSource);
}

}  // namespace

std::unique_ptr<StagedFile> PosixFileSystem::StageNew(const std::string& target) {
    RefuseNulByte(target);
    const std::string nativeTarget = Native(target);
    return MakeStagedFile(nativeTarget, nativeTarget, CannotWriteTo(nativeTarget));
}

void PosixFileSystem::MoveOver(const std::string& from, const std::string& to) {
    RefuseNulByte(from);
    RefuseNulByte(to);
    const std::string nativeFrom = Native(from);
    const std::string nativeTo = Native(to);
    if (::rename(nativeFrom.c_str(), nativeTo.c_str()) != 0) {
        Fail(errno, CannotReplace(nativeTo));
    }
}

void PosixFileSystem::FlushFolder(const std::string& folder) {
    RefuseNulByte(folder);
    FlushNativeFolder(Native(folder));
}

std::unique_ptr<StagedFile> PosixFileSystem::StageCopy(const std::string& source,
                                                       const std::string& target) {
    return StageCopyAlongside(source, target, {});
}

std::unique_ptr<StagedFile> PosixFileSystem::StageCopyAlongside(
    const std::string& source, const std::string& target, const std::function<void()>& alongside) {
    RefuseNulByte(source);
    RefuseNulByte(target);
    // The copy goes beside the target as the disk spells it and is renamed over that file, so a
    // slot whose file is ORBIT.MUS keeps that one file and never gains an orbit.mus beside it.
    const std::string nativeSource = Native(source);
    const std::string nativeTarget = Native(target);
    const std::string copying = CannotCopy(nativeSource, nativeTarget);

    struct stat info {};
    Descriptor in(OpenRegularFile(nativeSource, info));
    if (!in.Valid()) {
        Fail(errno, copying);
    }
    auto staged = MakeStagedFile(nativeTarget, nativeSource, copying);
    std::uint64_t copied = 0;
    int error = 0;
    if (alongside) {
        // The kernel's copy waits on its own thread, which is joined before `staged` can go,
        // whether `alongside` returns or throws.
        const std::jthread copier(
            [&] { error = CopyContents(in.Get(), staged->Fd(), copied, m_watch); });
        alongside();
    } else {
        error = CopyContents(in.Get(), staged->Fd(), copied, m_watch);
    }
    if (error != 0) {
        Fail(error, copying);  // `staged` removes the partial copy.
    }
    // A source that another program shortened or lengthened while it was read gives a copy that
    // is no whole file: the copy must hold as many bytes as the source had, and the source must
    // still have that length.
    struct stat after {};
    if (::fstat(in.Get(), &after) != 0) {
        Fail(errno, copying);
    }
    if (copied != static_cast<std::uint64_t>(info.st_size) || after.st_size != info.st_size) {
        throw FileError(FileFault::ChangedWhileCopied, copying);
    }
    return staged;
}

void PosixFileSystem::RemoveStaleCopies(const std::string& target, const std::string& spare) {
    RefuseNulByte(target);
    RefuseNulByte(spare);
    const std::string native = Native(target);
    const std::string nativeSpare = Native(spare);
    // Names are compared in any case, as the target is found: a copy left beside the file under
    // another spelling of its name is just as stale.
    const std::string name = AsciiLower(NameOf(native));
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(FolderOf(native).c_str()), ::closedir);
    if (!folder) {
        return;
    }
    const auto spared = nativeSpare.empty() ? std::nullopt : IdsOf(AT_FDCWD, nativeSpare.c_str());
    while (const dirent* entry = ::readdir(folder.get())) {
        if (!IsStagingName(AsciiLower(entry->d_name), name)) {
            continue;
        }
        const auto ids = IdsOf(::dirfd(folder.get()), entry->d_name);
        if (!ids || (spared && (ids->first == spared->first || ids->first == spared->second ||
                                ids->second == spared->first || ids->second == spared->second))) {
            continue;
        }
        ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
    }
}

std::unique_ptr<FolderLock> PosixFileSystem::LockFolder(const std::string& folder,
                                                        std::chrono::milliseconds bound) {
    RefuseNulByte(folder);
    // Every run finds the same lock file in the folder, in whatever case it was made.
    const std::string path =
        Native((folder.empty() || folder.back() == '/' ? folder : folder + "/") + kLockFileName);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Descriptor fd(OpenLockFile(path));
        if (!fd.Valid()) {
            const int error = errno;
            // A link, a folder or a pipe in the lock file's place is refused, never followed: it
            // blocks every run until it is gone, so the user is told to remove it.
            struct stat there {};
            if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
                throw FileError(FileFault::LockNotOrdinaryFile, CannotLock(path));
            }
            Fail(error, CannotOpen(path));
        }
        while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                Fail(errno, CannotLock(path));
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                throw FileError(FileFault::AnotherChangeRunning);
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kLockPoll, deadline - now));
        }
        // A lock file that someone removed or replaced while this run waited is no longer the one
        // the others lock; the lock is taken again on the file the name holds now.
        if (StillNamed(fd.Get(), path)) {
            return std::make_unique<PosixFolderLock>(fd.Release());
        }
    }
}

void PosixFileSystem::RequireFile(const std::string& path) {
    RefuseNulByte(path);
    const std::string native = Native(path);
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) {
        Fail(errno, CannotDelete(native));
    }
    if (S_ISDIR(info.st_mode)) {
        Fail(EISDIR, CannotDelete(native));
    }
}

void PosixFileSystem::RemoveFile(const std::string& path) {
    RefuseNulByte(path);
    const std::string native = Native(path);
    if (::unlink(native.c_str()) != 0) {
        Fail(errno, CannotDelete(native));
    }
}

std::string PosixFileSystem::PathOnDisk(const std::string& path) {
    return HoldsNulByte(path) ? path : Native(path);
}

}  // namespace host
