#include "host/posix/ProgramOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "host/posix/ChildProcess.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// How often the tool looks whether the program has ended while it waits for its output. The
// program may close its output long before it ends, or end while a child of its holds it open, so
// neither event alone says that it is over.
constexpr std::chrono::milliseconds kLookInterval(10);

// Whether the child `pid` has ended, leaving it to be collected: until then its process id, which
// numbers its process group, cannot be given to another process. A child that is no longer there
// to be waited for (the tool's children collected by the system) has ended too.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid == pid;
}

// Waits for the child `pid`, which has ended or been killed, and answers its status; -1 when
// it cannot be had.
int Collect(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// Reads what the non-blocking `fd` holds into `output`, keeping its first `mostBytes`, until it
// holds nothing more for now or `until` has passed. Answers whether the writing end is still
// open somewhere.
bool ReadWaiting(int fd, std::string& output, std::size_t mostBytes, Clock::time_point until) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (count <= 0) {
            return false;
        }
        output.append(buffer, std::min(static_cast<std::size_t>(count),
                                       mostBytes - std::min(mostBytes, output.size())));
        // A writer that never pauses is read only until the time is up.
        if (Clock::now() >= until) {
            return true;
        }
    }
}

}  // namespace

std::optional<ProgramOutput> OutputOf(const std::string& program,
                                      const std::vector<std::string>& argv,
                                      std::chrono::milliseconds bound, std::size_t mostBytes) {
    const Clock::time_point deadline = Clock::now() + bound;
    int ends[2] = {-1, -1};
    // Only the tool's end reads without waiting: the program writes as to any pipe.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    if (::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    pid_t pid = 0;
    int error = 0;
    {
        const SpawnSettings settings({}, ends[1]);
        const std::vector<char*> pointers = ArgumentPointers(argv);
        error = settings.Error();
        if (error == 0) {
            error = ::posix_spawn(&pid, program.c_str(), settings.Actions(), settings.Attributes(),
                                  pointers.data(), environ);
        }
    }
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return std::nullopt;
    }

    ProgramOutput output;
    bool open = true;
    bool ended = false;
    for (;;) {
        ended = HasEnded(pid);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (ended || left.count() <= 0) {
            break;
        }
        const int wait = static_cast<int>(std::min(left, kLookInterval).count());
        if (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            continue;
        }
        pollfd ready{ends[0], POLLIN, 0};
        if (::poll(&ready, 1, wait) > 0) {
            open = ReadWaiting(ends[0], output.text, mostBytes, deadline);
        }
    }
    if (!ended) {
        // The process group holds the children that would otherwise live on, and is numbered by
        // the program, which is not collected yet.
        ::kill(-pid, SIGKILL);
    }
    // What the program wrote before it ended, or before it was killed, is in the pipe by now; only
    // a child that left its process group could still be writing.
    if (open) {
        ReadWaiting(ends[0], output.text, mostBytes, Clock::now() + kLookInterval);
    }
    ::close(ends[0]);
    if (!ended) {
        // A killed program that is held in the kernel ends when it is let go; the tool goes on.
        output.cutOff = true;
        CollectLater(pid);
        return output;
    }
    const int status = Collect(pid);
    if (status >= 0 && WIFEXITED(status)) {
        output.exitStatus = WEXITSTATUS(status);
    }
    return output;
}

}  // namespace host
