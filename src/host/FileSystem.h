#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/FileError.h"
#include "host/FolderLock.h"
#include "host/ListingScope.h"
#include "host/ReadableFile.h"
#include "host/StagedFile.h"

namespace host {

// The file in a game's music folder that LockFolder locks: a name no music file has. It is never
// removed, so that every run locks the one file that the others find under that name.
inline constexpr const char* kLockFileName = "grvx3-soundtrack.lock";

// The one layer through which the soundtrack logic touches the disk. Paths are the platform's own,
// as the core builds and the user picks them, and are used as they are: nothing is rewritten, so
// on Linux a "\" is part of a file name. A path that holds a NUL byte names no file: FileExists
// answers false for it, and every other call throws FileError before the system is asked anything.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when `path` names a file that can be opened for reading and closed again; false on any
    // failure, and for a folder.
    virtual bool FileExists(const std::string& path) = 0;

    // The length in bytes of the file at `path`. Throws FileError.
    virtual std::uint64_t FileLength(const std::string& path) = 0;

    // Opens `path` for reading. Throws FileError.
    virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;

    // Opens `path` for reading as OpenRead does, or answers nullptr where FileExists would answer
    // false, so that whether a file is there, its length and its bytes come from one open file.
    // Throws FileError only for a file that opened but whose length cannot be read.
    virtual std::unique_ptr<ReadableFile> TryOpenRead(const std::string& path) = 0;

    // Copies `source` whole to a new temporary file beside `target`, under a name no other file
    // holds; no file already there is removed or written. Throws FileError.
    virtual std::unique_ptr<StagedFile> StageCopy(const std::string& source,
                                                  const std::string& target) = 0;

    // StageCopy, while `alongside` runs on the calling thread: work that reads the source too, as
    // the walk over an MP3 file's frames does, then costs no time of its own where the copy is
    // made on a thread beside it, as the platforms' file systems make it; this one runs
    // `alongside` first. Should `alongside` throw, the copy is removed and the exception goes on;
    // should the copy fail, its FileError is thrown once `alongside` has returned.
    virtual std::unique_ptr<StagedFile> StageCopyAlongside(const std::string& source,
                                                           const std::string& target,
                                                           const std::function<void()>& alongside) {
        alongside();
        return StageCopy(source, target);
    }

    // A new, empty temporary file beside `target`, named and removed as StageCopy's copies are, for
    // bytes that come from no file on disk. Throws FileError.
    virtual std::unique_ptr<StagedFile> StageNew(const std::string& target) = 0;

    // Renames `from` over `to` in one step; `to` may be missing. The rename reaches the disk with
    // the next flush of the folder (FlushFolder, or a commit there), so that many renames cost one
    // flush. Throws FileError.
    virtual void MoveOver(const std::string& from, const std::string& to) = 0;

    // Makes the names that were made, renamed or removed in `folder` durable. A folder that cannot
    // be flushed is no failure: the files in it are whole either way. Throws FileError only for a
    // path that holds a NUL byte.
    virtual void FlushFolder(const std::string& folder) = 0;

    // Removes the temporary copies beside `target` that runs ended before their commit left
    // behind, whichever process made them. It is for the holder of the folder's lock, for whom
    // every copy of such a name is stale. A file that is the same file as `spare`, the one the
    // caller is about to copy from, is kept whatever its name; `spare` may be empty. A copy that
    // cannot be removed stays, as harmless as before. Throws FileError only for a path that holds
    // a NUL byte.
    virtual void RemoveStaleCopies(const std::string& target, const std::string& spare) = 0;

    // Takes the exclusive lock of the music folder `folder`, on the file kLockFileName in it, which
    // is made when it is not there yet (on Linux readable to all). Waits up to `bound` while
    // another holder has it, whether another process or another lock of this one. Throws FileError:
    // with the reason alone, FileFault::AnotherChangeRunning, once the bound has passed; naming the
    // lock file and the system's reason when the file cannot be made or opened, and
    // FileFault::LockNotOrdinaryFile when its name holds a link, a folder or anything but an
    // ordinary file, which is never followed or touched.
    virtual std::unique_ptr<FolderLock> LockFolder(const std::string& folder,
                                                   std::chrono::milliseconds bound) = 0;

    // Throws the FileError that deleting `path` would give when it names no file.
    virtual void RequireFile(const std::string& path) = 0;

    // Deletes one file; fails when it is missing. Throws FileError.
    virtual void RemoveFile(const std::string& path) = 0;

    // The path under which the disk holds what `path` names, for handing it to another program or
    // library. Every call above finds a name this way itself: on Linux each part of a path that is
    // not there as spelt is found in any case of its ASCII letters, as Windows finds names (the
    // rules are PathInAnyCase's), so a game folder copied from a CD with upper-case names works
    // as it is; a part there in no case stays as given, and a new file takes the name the caller
    // gave it. Windows, whose names ignore case already, answers `path` itself. Never throws.
    virtual std::string PathOnDisk(const std::string& path) = 0;

    // Shares one listing of each folder among the searches for names in another case that the
    // calls above make while the scope lives (see ListingScope); a file system whose names ignore
    // case searches nothing and answers nullptr. Scopes may nest.
    virtual std::unique_ptr<ListingScope> ShareListings() { return nullptr; }
};

}  // namespace host
