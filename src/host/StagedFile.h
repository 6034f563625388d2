#pragma once

#include <cstdint>
#include <string>

namespace host {

// A temporary copy beside a target is named with the target's name, a part unique to the process
// and the call that made it, and this suffix, as in `orbit.mus.4711-3.grvx3tmp`: no two copies
// ever share a name, and none is ever taken for a music file.
inline constexpr const char* kStagingSuffix = ".grvx3tmp";

// A whole copy of a file written to a temporary file beside its target. Until Commit the target is
// untouched; an uncommitted copy is removed when the object goes away, so a failure at any step
// leaves the folder as it was.
class StagedFile {
public:
    virtual ~StagedFile() = default;
    // The temporary file's path, readable through the file system like any other file.
    virtual const std::string& Path() const = 0;
    virtual std::uint64_t Length() = 0;
    // Writes `bytes` at `offset` of the copy, growing it when the write passes its end.
    virtual void WriteAt(std::uint64_t offset, const std::string& bytes) = 0;
    // Flushes the copy to disk and renames it over the target in one step.
    virtual void Commit() = 0;
    // As Commit, but only where nothing holds the target's name: a file, folder or link there,
    // whoever made it, is left as it is and the commit throws FileError (std::errc::file_exists).
    virtual void CommitNew() = 0;
    // Flushes the copy's bytes to disk and leaves it under its own name for good: from now on
    // neither this object's end nor a stop of the program removes it, and whoever keeps it renames
    // it in with FileSystem::MoveOver or removes it. So a copy that a journal names outlives a
    // kill. Its name reaches the disk with the next flush of its folder, such as a commit's there.
    virtual void Keep() = 0;
};

}  // namespace host
