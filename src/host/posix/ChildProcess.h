#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

// The spawn settings of every outside program the tool starts, released on every path out: the
// program reads nothing from the tool's terminal, inherits none of the tool's other descriptors and
// none of its ignored or blocked signals, and runs in a session of its own, whose process group
// is numbered by the program's process id and holds the children it does not move elsewhere.
class SpawnSettings {
public:
    // The program enters `workingFolder` just before it executes (it runs in the tool's own when
    // empty). With an `output` descriptor, that becomes its standard output and its error output
    // goes nowhere; without one it writes where the tool does.
    explicit SpawnSettings(const std::string& workingFolder, int output = -1);
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings();

    // The first failure of setting them up, 0 when there was none.
    int Error() const { return m_error; }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    void Check(int error);

    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    bool m_hasActions = false;
    bool m_hasAttributes = false;
    int m_error = 0;
};

// `arguments` as the list ended by a null pointer that posix_spawn takes, valid while they live.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& arguments);

// Collects the exit of the child `pid` on a thread of its own, so that the tool never waits for
// it and no ended program stays a zombie.
void CollectLater(pid_t pid);

}  // namespace host
