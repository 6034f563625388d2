#pragma once

#include <string>

namespace host {

// The staged copies this process is writing, kept where the stop handler of
// RemoveStagedCopiesOnStop finds them without taking a lock or allocating memory: a fixed table of
// paths, each entry's state an atomic word.

// Makes the staged copy at `path` as open(2) with O_CREAT | O_EXCL does, so never over a file that
// is there, and enters it in the table. The stop signals are held back on this thread in between,
// and a handler on another thread waits for the entry, so that no stop finds the file made and
// not entered. Answers the descriptor and sets `entry`, or -1 with errno set. A path too long for
// the table, or a table full, makes the copy all the same, only without its entry (-1).
int CreateStagedCopy(const std::string& path, int& entry);

// Takes the copy of `entry` out of the table once it is renamed or removed; -1 names none.
void ForgetStagedCopy(int entry);

}  // namespace host
