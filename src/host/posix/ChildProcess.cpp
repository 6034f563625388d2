#include "host/posix/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace host {

SpawnSettings::SpawnSettings(const std::string& workingFolder, int output) {
    m_error = ::posix_spawn_file_actions_init(&m_actions);
    if (m_error != 0) {
        return;
    }
    m_hasActions = true;
    m_error = ::posix_spawnattr_init(&m_attributes);
    if (m_error != 0) {
        return;
    }
    m_hasAttributes = true;
    Check(::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    if (output >= 0) {
        Check(::posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO));
        Check(::posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                                 0));
    }
    // Whether or not the tool opened each close-on-exec.
    Check(::posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1));
    if (!workingFolder.empty()) {
        Check(::posix_spawn_file_actions_addchdir_np(&m_actions, workingFolder.c_str()));
    }
    // Ignored signals and a blocked signal mask would survive the exec; the program starts with
    // neither, as independent of the tool as on Windows.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    Check(::posix_spawnattr_setsigmask(&m_attributes, &none));
    Check(::posix_spawnattr_setsigdefault(&m_attributes, &all));
    Check(::posix_spawnattr_setflags(
        &m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID));
}

SpawnSettings::~SpawnSettings() {
    if (m_hasAttributes) {
        ::posix_spawnattr_destroy(&m_attributes);
    }
    if (m_hasActions) {
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
}

void SpawnSettings::Check(int error) {
    if (m_error == 0) {
        m_error = error;
    }
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

void CollectLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the program still runs; its exit is collected when the tool ends.
    }
}

}  // namespace host
