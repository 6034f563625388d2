#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace fakes {

// What a finished program left: its exit status (128 + the signal's number when a signal ended
// it) and what it wrote to standard output and standard error.
struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A program started in a child process, with standard input from /dev/null and standard output
// and error going to two files in `outputFolder`. `command[0]` is the program's path, or a name
// looked up on PATH; `environment` is set on top of the test's own, and `workingFolder`, when
// given, is the folder the program starts in. A program still running when the object goes away
// is killed.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& command, const std::string& outputFolder,
                 const std::vector<std::pair<std::string, std::string>>& environment = {},
                 const std::string& workingFolder = {})
        : m_outPath(outputFolder + "/stdout"), m_errPath(outputFolder + "/stderr") {
        // Everything the child needs is made before the fork, so that it only opens and execs.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            bool replaced = false;
            for (const auto& [name, value] : environment) {
                replaced = replaced || text.rfind(name + "=", 0) == 0;
            }
            if (!replaced) {
                variables.push_back(text);
            }
        }
        for (const auto& [name, value] : environment) {
            variables.push_back(name + "=" + value);
        }
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : variables) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);

        m_pid = ::fork();
        if (m_pid == 0) {
            const int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
                ::dup2(in, 0) < 0 || (!workingFolder.empty() && ::chdir(workingFolder.c_str()))) {
                ::_exit(126);
            }
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() {
        if (m_pid > 0) {
            Kill(SIGKILL);
            Wait();
        }
    }

    // The child's process id; -1 once it has been waited for.
    pid_t Pid() const { return m_pid; }

    void Kill(int signal) {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
        }
    }

    // True once the program has ended, within `bound`; it is left to Wait to collect.
    bool EndsWithin(std::chrono::milliseconds bound) const {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            siginfo_t info{};
            if (m_pid <= 0 || (::waitid(P_PID, static_cast<id_t>(m_pid), &info,
                                        WEXITED | WNOHANG | WNOWAIT) == 0 &&
                               info.si_pid == m_pid)) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Waits for the program to end; answers its status and output.
    ProgramResult Wait() {
        ProgramResult result;
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        m_pid = -1;
        result.out = ScratchFolder::Read(m_outPath);
        result.err = ScratchFolder::Read(m_errPath);
        return result;
    }

private:
    std::string m_outPath;
    std::string m_errPath;
    pid_t m_pid = -1;
};

}  // namespace fakes
