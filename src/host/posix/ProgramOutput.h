#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What an outside program wrote to its standard output, and how it ended.
struct ProgramOutput {
    std::string text;     // its first bytes, up to the most asked for; the rest is read and dropped
    bool cutOff = false;  // it was still running when its time was up, and was ended then
    int exitStatus =
        -1;  // the status it exited with by itself; -1 when cut off or a signal ended it
};

// Runs the program file `program` with `argv` (its name first), without a shell, with no input and
// its error output going nowhere, in a session of its own (SpawnSettings), and reads its standard
// output until it ends. `bound` runs from the call: a program still running then, whether or not
// it still holds its output open, is killed with its whole process group, and what it wrote by
// then is its output. Once the program has ended, what it wrote is its output at once, even while
// a child it left behind holds the output open. Empty when the program cannot be started.
std::optional<ProgramOutput> OutputOf(const std::string& program,
                                      const std::vector<std::string>& argv,
                                      std::chrono::milliseconds bound, std::size_t mostBytes);

}  // namespace host
