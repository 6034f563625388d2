#include "host/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "host/FailureText.h"

namespace host {

namespace {

[[noreturn]] void Fail(int error, const std::string& operation) {
    throw FileError(std::error_code(error, std::generic_category()), operation);
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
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

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO or device of that name from stalling
// the tool; anything that is not a regular file counts as no file.
int OpenRegularFile(const std::string& nativePath, struct stat& info) {
    if (nativePath.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

// Copies everything from `in` to `out` in the kernel; falls back to plain reads and writes where
// the file systems cannot copy between each other.
int CopyContents(int in, int out) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (copied > 0) {
                continue;
            }
            if (copied == 0) {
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
    }
}

std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : nativePath.substr(0, slash);
}

class PosixStagedFile : public StagedFile {
public:
    PosixStagedFile(int fd, std::string tempPath, std::string targetPath, std::string source)
        : m_fd(fd),
          m_tempPath(std::move(tempPath)),
          m_targetPath(std::move(targetPath)),
          m_source(std::move(source)) {}

    ~PosixStagedFile() override {
        if (!m_committed) {
            m_fd.Reset();
            ::unlink(m_tempPath.c_str());
        }
    }

    const std::string& Path() const override { return m_tempPath; }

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

    void Commit() override {
        const std::string copying = CannotCopy(m_source, m_targetPath);
        if (::fsync(m_fd.Get()) != 0) {
            Fail(errno, copying);
        }
        if (const int error = m_fd.Close(); error != 0) {
            Fail(error, copying);
        }
        if (::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
            Fail(errno, CannotReplace(m_targetPath));
        }
        m_committed = true;
        // The rename itself is made durable too; a folder that cannot be flushed is no failure
        // of the copy, which is complete by now.
        Descriptor folder(
            ::open(FolderOf(m_targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Valid()) {
            ::fsync(folder.Get());
        }
    }

private:
    Descriptor m_fd;
    std::string m_tempPath;
    std::string m_targetPath;
    std::string m_source;
    bool m_committed = false;
};

}  // namespace

bool PosixFileSystem::FileExists(const std::string& path) {
    struct stat info {};
    const int fd = OpenRegularFile(path, info);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::uint64_t PosixFileSystem::FileLength(const std::string& path) {
    const std::string& native = path;
    struct stat info {};
    Descriptor fd(OpenRegularFile(native, info));
    if (!fd.Valid()) {
        Fail(errno, CannotOpen(native));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenRead(const std::string& path) {
    const std::string& native = path;
    struct stat info {};
    const int fd = OpenRegularFile(native, info);
    if (fd < 0) {
        Fail(errno, CannotOpen(native));
    }
    return std::make_unique<PosixReadableFile>(fd, static_cast<std::uint64_t>(info.st_size),
                                               native);
}

std::unique_ptr<StagedFile> PosixFileSystem::StageCopy(const std::string& source,
                                                       const std::string& target) {
    const std::string& nativeSource = source;
    const std::string& nativeTarget = target;
    const std::string tempPath = nativeTarget + kStagingSuffix;
    const std::string copying = CannotCopy(nativeSource, nativeTarget);

    struct stat info {};
    Descriptor in(OpenRegularFile(nativeSource, info));
    if (!in.Valid()) {
        Fail(errno, copying);
    }
    ::unlink(tempPath.c_str());
    const int out =
        ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0) {
        Fail(errno, copying);
    }
    auto staged = std::make_unique<PosixStagedFile>(out, tempPath, nativeTarget, nativeSource);
    if (const int error = CopyContents(in.Get(), out); error != 0) {
        Fail(error, copying);  // `staged` removes the partial copy.
    }
    return staged;
}

void PosixFileSystem::RemoveStaleCopy(const std::string& target) {
    ::unlink((target + kStagingSuffix).c_str());
}

void PosixFileSystem::RequireFile(const std::string& path) {
    const std::string& native = path;
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) {
        Fail(errno, CannotDelete(native));
    }
    if (S_ISDIR(info.st_mode)) {
        Fail(EISDIR, CannotDelete(native));
    }
}

void PosixFileSystem::RemoveFile(const std::string& path) {
    const std::string& native = path;
    if (::unlink(native.c_str()) != 0) {
        Fail(errno, CannotDelete(native));
    }
}

}  // namespace host
