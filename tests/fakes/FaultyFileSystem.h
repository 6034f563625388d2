#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/FailureText.h"
#include "host/FileError.h"
#include "host/FileSystem.h"
#include "host/NativeHost.h"
#include "host/ReadableFile.h"
#include "host/StagedFile.h"

namespace fakes {

// The real file system, told to fail one chosen step on paths that end with a chosen text, so
// that every step of replace and restore can be made to fail in a real folder.
class FaultyFileSystem : public host::FileSystem {
public:
    enum class Step {
        None,
        FileLength,
        OpenRead,
        TryOpenRead,
        ReadAt,
        StageCopy,
        StageNew,
        WriteAt,
        Commit,
        Keep,
        MoveOver,
        LockFolder,
        RequireFile,
        RemoveFile
    };

    void FailAt(Step step, std::string pathSuffix, int error = EIO) {
        m_step = step;
        m_suffix = std::move(pathSuffix);
        m_error = error;
    }

    bool FileExists(const std::string& path) override { return m_real.FileExists(path); }

    std::uint64_t FileLength(const std::string& path) override {
        Check(Step::FileLength, path, host::CannotOpen(path));
        return m_real.FileLength(path);
    }

    std::unique_ptr<host::ReadableFile> OpenRead(const std::string& path) override {
        Check(Step::OpenRead, path, host::CannotOpen(path));
        return std::make_unique<Readable>(*this, m_real.OpenRead(path), path);
    }

    // A failing TryOpenRead throws as the real one does for a file whose length cannot be read.
    std::unique_ptr<host::ReadableFile> TryOpenRead(const std::string& path) override {
        Check(Step::TryOpenRead, path, host::CannotRead(path));
        std::unique_ptr<host::ReadableFile> real = m_real.TryOpenRead(path);
        if (!real) {
            return nullptr;
        }
        if (afterOpen) {
            afterOpen(path);
        }
        return std::make_unique<Readable>(*this, std::move(real), path);
    }

    std::unique_ptr<host::StagedFile> StageCopy(const std::string& source,
                                                const std::string& target) override {
        Check(Step::StageCopy, target, host::CannotCopy(source, target));
        return std::make_unique<Staged>(*this, m_real.StageCopy(source, target), target);
    }

    // Checked as StageCopy; `alongside` runs on the caller's thread, so its steps are seen there.
    std::unique_ptr<host::StagedFile> StageCopyAlongside(
        const std::string& source, const std::string& target,
        const std::function<void()>& alongside) override {
        Check(Step::StageCopy, target, host::CannotCopy(source, target));
        return std::make_unique<Staged>(*this, m_real.StageCopyAlongside(source, target, alongside),
                                        target);
    }

    std::unique_ptr<host::StagedFile> StageNew(const std::string& target) override {
        Check(Step::StageNew, target, host::CannotWriteTo(target));
        return std::make_unique<Staged>(*this, m_real.StageNew(target), target);
    }

    // Checked on the target, as a commit is.
    void MoveOver(const std::string& from, const std::string& to) override {
        Check(Step::MoveOver, to, host::CannotReplace(to));
        m_real.MoveOver(from, to);
    }

    void FlushFolder(const std::string& folder) override { m_real.FlushFolder(folder); }

    void RemoveStaleCopies(const std::string& target, const std::string& spare) override {
        m_real.RemoveStaleCopies(target, spare);
    }

    // A failing LockFolder names the lock file in the folder, as the real one does.
    std::unique_ptr<host::FolderLock> LockFolder(const std::string& folder,
                                                 std::chrono::milliseconds bound) override {
        const bool separated = !folder.empty() && folder.back() == '\\';
        Check(Step::LockFolder, folder,
              host::CannotLock((separated ? folder : folder + "\\") + host::kLockFileName));
        return m_real.LockFolder(folder, bound);
    }

    void RequireFile(const std::string& path) override {
        Check(Step::RequireFile, path, host::CannotDelete(path));
        m_real.RequireFile(path);
    }

    void RemoveFile(const std::string& path) override {
        Check(Step::RemoveFile, path, host::CannotDelete(path));
        m_real.RemoveFile(path);
    }

    std::string PathOnDisk(const std::string& path) override { return m_real.PathOnDisk(path); }

    // Called with the path each time TryOpenRead has opened a file, before the caller reads any of
    // it, so that a test can change the folder between the open and the reads.
    std::function<void(const std::string& path)> afterOpen;

    // Called before every step above with the path it acts on, the target for a copy's steps, so
    // that a test can see what holds at each step.
    std::function<void(Step step, const std::string& path)> beforeStep;

private:
    class Readable : public host::ReadableFile {
    public:
        Readable(FaultyFileSystem& owner, std::unique_ptr<host::ReadableFile> real,
                 std::string path)
            : m_owner(owner), m_real(std::move(real)), m_path(std::move(path)) {}
        std::uint64_t Length() override { return m_real->Length(); }
        std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
            m_owner.Check(Step::ReadAt, m_path, host::CannotRead(m_path));
            return m_real->ReadAt(offset, out, count);
        }

    private:
        FaultyFileSystem& m_owner;
        std::unique_ptr<host::ReadableFile> m_real;
        std::string m_path;
    };

    class Staged : public host::StagedFile {
    public:
        Staged(FaultyFileSystem& owner, std::unique_ptr<host::StagedFile> real, std::string target)
            : m_owner(owner), m_real(std::move(real)), m_target(std::move(target)) {}
        const std::string& Path() const override { return m_real->Path(); }
        std::uint64_t Length() override { return m_real->Length(); }
        void WriteAt(std::uint64_t offset, const std::string& bytes) override {
            m_owner.Check(Step::WriteAt, m_target, host::CannotWriteTo(m_target));
            m_real->WriteAt(offset, bytes);
        }
        void Commit() override {
            m_owner.Check(Step::Commit, m_target, host::CannotReplace(m_target));
            m_real->Commit();
        }
        // The same step as Commit: a commit that may not replace a file fails just the same.
        void CommitNew() override {
            m_owner.Check(Step::Commit, m_target, host::CannotReplace(m_target));
            m_real->CommitNew();
        }
        void Keep() override {
            m_owner.Check(Step::Keep, m_target, host::CannotCopy(m_real->Path(), m_target));
            m_real->Keep();
        }

    private:
        FaultyFileSystem& m_owner;
        std::unique_ptr<host::StagedFile> m_real;
        std::string m_target;
    };

    // Throws the error of `step`, worded as the real file system words it, when that step is to
    // fail on `path`.
    void Check(Step step, const std::string& path, const std::string& operation) const {
        if (beforeStep) {
            beforeStep(step, path);
        }
        if (step == m_step && path.size() >= m_suffix.size() &&
            path.compare(path.size() - m_suffix.size(), m_suffix.size(), m_suffix) == 0) {
            throw host::FileError(std::error_code(m_error, std::generic_category()), operation);
        }
    }

    host::NativeFileSystem m_real;
    Step m_step = Step::None;
    std::string m_suffix;
    int m_error = EIO;
};

}  // namespace fakes
