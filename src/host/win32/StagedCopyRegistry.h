#pragma once

#include <windows.h>

#include <string>

namespace host {

// The staged copies this process is writing, kept where the console's stop handler of
// RemoveStagedCopiesOnStop finds them. The system runs that handler on a thread of its own, so
// the list is shared under a lock; once a stop has removed the copies, no copy is made or moved
// any more, and those calls fail with ERROR_OPERATION_ABORTED while the program ends.

// Makes the staged copy at `path` (CREATE_NEW, so never over a file that is there) and enters it
// in the list, in one step that no stop comes between. Its handle reads and writes and lets the
// stop handler delete the file while it is open. Answers INVALID_HANDLE_VALUE with the error set
// when it cannot be made.
HANDLE CreateStagedCopy(const std::string& path);

// MoveFileExA of the closed copy at `path` to `target` with `flags`, and the copy taken out of the
// list once it is moved; answers as MoveFileExA does.
BOOL MoveStagedCopy(const std::string& path, const std::string& target, DWORD flags);

// Takes the closed copy at `path` out of the list, so that a stop leaves it where it is.
void KeepStagedCopy(const std::string& path);

// Deletes the closed copy at `path`, which is not to be committed, and takes it out of the list.
void RemoveStagedCopy(const std::string& path);

}  // namespace host
