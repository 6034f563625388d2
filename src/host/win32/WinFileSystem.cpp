#include "host/win32/WinFileSystem.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/AsciiCase.h"
#include "host/FailureText.h"
#include "host/FileError.h"
#include "host/FolderLock.h"
#include "host/PathRules.h"
#include "host/ReadableFile.h"
#include "host/StagedFile.h"
#include "host/win32/StagedCopyRegistry.h"
#include "host/win32/WinError.h"

namespace host {

namespace {

[[noreturn]] void Fail(DWORD error, const std::string& operation) {
    throw FileError(std::error_code(static_cast<int>(error), WindowsCategory()), operation);
}

// Closes a handle on every path out of a scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }

    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Hands the handle on to a new owner.
    HANDLE Release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    // Closes now and answers the close's error, 0 on success.
    DWORD Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle) ? ::GetLastError() : 0;
    }

private:
    HANDLE m_handle;
};

// Opens a file on disk for reading; others may go on reading and writing it meanwhile. A folder
// cannot be opened this way, and a device or pipe of that name counts as no file.
HANDLE OpenDiskFile(const std::string& path) {
    if (path.empty()) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

std::uint64_t LengthOf(HANDLE handle, const std::string& path) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        Fail(::GetLastError(), CannotRead(path));
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

class WinReadableFile : public ReadableFile {
public:
    WinReadableFile(HANDLE handle, std::uint64_t length, std::string path)
        : m_handle(handle), m_length(length), m_path(std::move(path)) {}

    std::uint64_t Length() override { return m_length; }

    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
            OVERLAPPED position = At(offset + done);
            DWORD got = 0;
            if (!::ReadFile(m_handle.Get(), out + done, want, &got, &position)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF) {
                    break;
                }
                Fail(error, CannotRead(m_path));
            }
            if (got == 0) {
                break;
            }
            done += got;
        }
        return done;
    }

private:
    Handle m_handle;
    std::uint64_t m_length;
    std::string m_path;
};

// Writes all of `count` bytes at `offset`; answers the failing call's error, 0 on success.
DWORD WriteAll(HANDLE handle, std::uint64_t offset, const char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        OVERLAPPED position = At(offset + done);
        DWORD put = 0;
        if (!::WriteFile(handle, bytes + done, want, &put, &position)) {
            return ::GetLastError();
        }
        done += put;
    }
    return 0;
}

// Copies everything of `in` to the start of `out`, counting the bytes in `copied` and telling
// `watch` their number before each piece; answers the failing call's error, 0 on success.
DWORD CopyContents(HANDLE in, HANDLE out, std::uint64_t& copied,
                   const WinFileSystem::CopyWatch& watch) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        if (watch) {
            watch(copied);
        }
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            return 0;
        }
        if (const DWORD error = WriteAll(out, copied, buffer.data(), got); error != 0) {
            return error;
        }
        copied += got;
    }
}

// Why a staged copy could not be renamed over `target`. The system refuses a rename over a file
// that another program holds open as access denied; the file itself is asked whether that is the
// cause, so that the user is told the file is in use.
DWORD WhyNotRenamedOver(DWORD error, const std::string& target) {
    if (error != ERROR_ACCESS_DENIED) {
        return error;
    }
    Handle file(::CreateFileA(target.c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !file.Valid() && ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION
                                                                        : error;
}

// Which file a path names: the volume and the file's index on it. Nothing when the file cannot
// be opened to ask.
std::optional<std::pair<DWORD, std::uint64_t>> IdOf(const std::string& path) {
    Handle file(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &information)) {
        return std::nullopt;
    }
    return std::pair{information.dwVolumeSerialNumber,
                     std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

// Each staged copy of this process gets the next number, so that no two share a name.
std::uint64_t NextCopyNumber() {
    static std::atomic<std::uint64_t> count{0};
    return ++count;
}

// How many names a copy tries before it gives up, all of them held by other files.
constexpr int kNameAttempts = 100;

class WinStagedFile : public StagedFile {
public:
    WinStagedFile(HANDLE handle, std::string tempPath, std::string targetPath, std::string source)
        : m_handle(handle),
          m_tempPath(std::move(tempPath)),
          m_targetPath(std::move(targetPath)),
          m_source(std::move(source)) {}

    ~WinStagedFile() override {
        if (!m_committed) {
            m_handle.Close();
            RemoveStagedCopy(m_tempPath);
        }
    }

    const std::string& Path() const override { return m_tempPath; }

    // The open copy, for the file system to fill.
    HANDLE Raw() const { return m_handle.Get(); }

    std::uint64_t Length() override { return LengthOf(m_handle.Get(), m_tempPath); }

    void WriteAt(std::uint64_t offset, const std::string& bytes) override {
        if (const DWORD error = WriteAll(m_handle.Get(), offset, bytes.data(), bytes.size());
            error != 0) {
            Fail(error, CannotWriteTo(m_targetPath));
        }
    }

    void Commit() override { Finish(false); }
    void CommitNew() override { Finish(true); }

    void Keep() override {
        Flush(CannotCopy(m_source, m_targetPath));
        KeepStagedCopy(m_tempPath);
        m_committed = true;
    }

private:
    void Flush(const std::string& copying) {
        if (!::FlushFileBuffers(m_handle.Get())) {
            Fail(::GetLastError(), copying);
        }
        if (const DWORD error = m_handle.Close(); error != 0) {
            Fail(error, copying);
        }
    }

    void Finish(bool newName) {
        const std::string copying = CannotCopy(m_source, m_targetPath);
        Flush(copying);
        // One step that either leaves the old target or puts the whole copy in its place; the
        // move is on disk before the call returns. Without MOVEFILE_REPLACE_EXISTING the system
        // refuses a target name that is taken.
        const DWORD replace = newName ? 0 : MOVEFILE_REPLACE_EXISTING;
        if (!MoveStagedCopy(m_tempPath, m_targetPath, replace | MOVEFILE_WRITE_THROUGH)) {
            Fail(WhyNotRenamedOver(::GetLastError(), m_targetPath),
                 newName ? copying : CannotReplace(m_targetPath));
        }
        m_committed = true;
    }

    Handle m_handle;
    std::string m_tempPath;
    std::string m_targetPath;
    std::string m_source;
    bool m_committed = false;
};

// How long a lock that another holds is left before it is asked for again.
constexpr DWORD kLockPollMilliseconds = 10;

class WinFolderLock : public FolderLock {
public:
    explicit WinFolderLock(HANDLE handle) : m_handle(handle) {}

    // Unlocked before the handle is closed: the system releases the lock of a closed handle only
    // in its own time.
    ~WinFolderLock() override {
        OVERLAPPED start{};
        ::UnlockFileEx(m_handle.Get(), 0, 1, 0, &start);
    }

private:
    Handle m_handle;
};

// True when `path` names a link, a folder or a device rather than an ordinary file. `file` is
// what opening the name without following a link gave, invalid when it could not be opened.
bool HoldsNoOrdinaryFile(const Handle& file, const std::string& path) {
    constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (!file.Valid()) {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotOrdinary) != 0;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileType(file.Get()) != FILE_TYPE_DISK ||
           (::GetFileInformationByHandle(file.Get(), &information) &&
            (information.dwFileAttributes & kNotOrdinary) != 0);
}

}  // namespace

bool WinFileSystem::FileExists(const std::string& path) {
    if (HoldsNulByte(path)) {
        return false;
    }
    Handle file(OpenDiskFile(path));
    return file.Valid();
}

std::uint64_t WinFileSystem::FileLength(const std::string& path) {
    RefuseNulByte(path);
    Handle file(OpenDiskFile(path));
    if (!file.Valid()) {
        Fail(::GetLastError(), CannotOpen(path));
    }
    return LengthOf(file.Get(), path);
}

std::unique_ptr<ReadableFile> WinFileSystem::OpenRead(const std::string& path) {
    RefuseNulByte(path);
    Handle file(OpenDiskFile(path));
    if (!file.Valid()) {
        Fail(::GetLastError(), CannotOpen(path));
    }
    const std::uint64_t length = LengthOf(file.Get(), path);
    return std::make_unique<WinReadableFile>(file.Release(), length, path);
}

std::unique_ptr<ReadableFile> WinFileSystem::TryOpenRead(const std::string& path) {
    if (HoldsNulByte(path)) {
        return nullptr;
    }
    Handle file(OpenDiskFile(path));
    if (!file.Valid()) {
        return nullptr;
    }
    const std::uint64_t length = LengthOf(file.Get(), path);
    return std::make_unique<WinReadableFile>(file.Release(), length, path);
}

namespace {

// A new staged file beside `target`, under a name of this process's own, made anew: a file that
// holds it already, left by a dead process with the same number or put there by anyone, is never
// written or removed. The copy is entered in the list that a stop empties before any byte goes in.
std::unique_ptr<WinStagedFile> MakeStagedFile(const std::string& target, const std::string& source,
                                              const std::string& operation) {
    std::string tempPath;
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 1; out == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = StagingPath(target, ::GetCurrentProcessId(), NextCopyNumber());
        out = CreateStagedCopy(tempPath);
        const DWORD error = ::GetLastError();
        if (out == INVALID_HANDLE_VALUE &&
            ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
             attempt == kNameAttempts)) {
            Fail(error, operation);
        }
    }
    return std::make_unique<WinStagedFile>(out, tempPath, target, source);
}

}  // namespace

std::unique_ptr<StagedFile> WinFileSystem::StageNew(const std::string& target) {
    RefuseNulByte(target);
    return MakeStagedFile(target, target, CannotWriteTo(target));
}

void WinFileSystem::MoveOver(const std::string& from, const std::string& to) {
    RefuseNulByte(from);
    RefuseNulByte(to);
    if (!::MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(::GetLastError(), CannotReplace(to));
    }
}

void WinFileSystem::FlushFolder(const std::string& folder) {
    // Every move is written through to the disk before it returns; there is nothing left to flush.
    RefuseNulByte(folder);
}

std::unique_ptr<StagedFile> WinFileSystem::StageCopy(const std::string& source,
                                                     const std::string& target) {
    return StageCopyAlongside(source, target, {});
}

std::unique_ptr<StagedFile> WinFileSystem::StageCopyAlongside(
    const std::string& source, const std::string& target, const std::function<void()>& alongside) {
    RefuseNulByte(source);
    RefuseNulByte(target);
    const std::string copying = CannotCopy(source, target);

    Handle in(OpenDiskFile(source));
    if (!in.Valid()) {
        Fail(::GetLastError(), copying);
    }
    const std::uint64_t length = LengthOf(in.Get(), source);
    auto staged = MakeStagedFile(target, source, copying);
    std::uint64_t copied = 0;
    DWORD error = 0;
    if (alongside) {
        // The copy runs on its own thread, which is joined before `staged` can go, whether
        // `alongside` returns or throws.
        const std::jthread copier(
            [&] { error = CopyContents(in.Get(), staged->Raw(), copied, m_watch); });
        alongside();
    } else {
        error = CopyContents(in.Get(), staged->Raw(), copied, m_watch);
    }
    if (error != 0) {
        Fail(error, copying);  // `staged` removes the partial copy.
    }
    // A source that another program shortened or lengthened while it was read gives a copy that
    // is no whole file: the copy must hold as many bytes as the source had, and the source must
    // still have that length.
    if (copied != length || LengthOf(in.Get(), source) != length) {
        throw FileError(FileFault::ChangedWhileCopied, copying);
    }
    return staged;
}

void WinFileSystem::RemoveStaleCopies(const std::string& target, const std::string& spare) {
    RefuseNulByte(target);
    RefuseNulByte(spare);
    // The folder's part of the path, its separator or drive colon included.
    const std::string folder = target.substr(0, target.find_last_of("\\/:") + 1);
    const std::string name = AsciiLower(target.substr(folder.size()));
    WIN32_FIND_DATAA entry{};
    const HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const auto spared = spare.empty() ? std::nullopt : IdOf(spare);
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !IsStagingName(AsciiLower(entry.cFileName), name)) {
            continue;
        }
        const std::string path = folder + entry.cFileName;
        if (spared) {
            // A file that cannot be told apart from the one to spare is kept.
            const auto id = IdOf(path);
            if (!id || *id == *spared) {
                continue;
            }
        }
        ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

std::unique_ptr<FolderLock> WinFileSystem::LockFolder(const std::string& folder,
                                                      std::chrono::milliseconds bound) {
    RefuseNulByte(folder);
    const bool separated = folder.empty() || folder.back() == '\\' || folder.back() == '/';
    const std::string path = (separated ? folder : folder + "\\") + kLockFileName;
    // Reading is all LockFileEx asks. Others may open the file to wait for the lock, but no one
    // may delete it while a run holds it open. A link in its place is opened as itself, never
    // followed, so nothing it leads to is made or opened.
    Handle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // A link, a folder or a device in the lock file's place blocks every run until it is gone, so
    // the user is told to remove it.
    const DWORD error = ::GetLastError();
    if (HoldsNoOrdinaryFile(file, path)) {
        throw FileError(FileFault::LockNotOrdinaryFile, CannotLock(path));
    }
    if (!file.Valid()) {
        Fail(error, CannotOpen(path));
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        OVERLAPPED start{};
        if (::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &start)) {
            return std::make_unique<WinFolderLock>(file.Release());
        }
        if (const DWORD error = ::GetLastError(); error != ERROR_LOCK_VIOLATION) {
            Fail(error, CannotLock(path));
        }
        // The wait is rounded up to whole milliseconds: rounded down, the last sleep fell short
        // and the run gave up a fraction of a millisecond before its bound.
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            throw FileError(FileFault::AnotherChangeRunning);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        ::Sleep(std::min<DWORD>(kLockPollMilliseconds, static_cast<DWORD>(left.count())));
    }
}

void WinFileSystem::RequireFile(const std::string& path) {
    RefuseNulByte(path);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Fail(::GetLastError(), CannotDelete(path));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fail(ERROR_ACCESS_DENIED, CannotDelete(path));  // as DeleteFileA answers
    }
}

void WinFileSystem::RemoveFile(const std::string& path) {
    RefuseNulByte(path);
    if (!::DeleteFileA(path.c_str())) {
        Fail(::GetLastError(), CannotDelete(path));
    }
}

std::string WinFileSystem::PathOnDisk(const std::string& path) {
    return path;  // the system finds every name in any case itself
}

}  // namespace host
