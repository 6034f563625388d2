#include "host/posix/XdgDesktopPlayer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "host/DesktopEntry.h"
#include "host/TrimBlanks.h"
#include "host/WindowsCommandLine.h"

namespace host {

namespace {

// More than any desktop file id; what goes beyond is not read.
constexpr std::size_t kMostAnswerBytes = 4096;
// A desktop entry is a few kilobytes; a larger file is no entry.
constexpr std::streamsize kMostEntryBytes = 1 << 20;

bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SplitAtColons(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = list.find(':', start);
        parts.push_back(list.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(kMostEntryBytes), '\0');
    in.read(text.data(), kMostEntryBytes);
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Waits for the child `pid` to end, however long that takes, so that it never stays a zombie.
int Collect(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// Runs `program` with `argv` and answers what it wrote to its standard output, when it ended by
// itself with status 0 within `bound`; otherwise nothing. It runs in a process group of its own,
// which is ended whole when it takes too long.
std::optional<std::string> OutputOf(const std::string& program,
                                    const std::vector<std::string>& argv,
                                    std::chrono::milliseconds bound) {
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    int error =
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0) {
        error = ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    }
    if (error == 0) {
        error =
            ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) {
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        error = ::posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (error == 0) {
        error =
            ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }

    std::string output;
    bool ended = false;  // the child closed its end: every descendant that held it too
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{pipe[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char buffer[512];
        const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ended = true;
        } else if (output.size() < kMostAnswerBytes) {
            output.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(pipe[0]);
    if (!ended) {
        ::kill(-pid, SIGKILL);
    }
    const int status = Collect(pid);
    if (!ended || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

// The first desktop file id of xdg-mime's answer: it may list several, separated by ";".
std::string FirstId(const std::string& answer) {
    const std::size_t end = answer.find_first_of(";\n");
    return TrimBlanks(std::string_view(answer).substr(0, end));
}

}  // namespace

XdgDesktopPlayer::XdgDesktopPlayer(std::string searchPath, std::string home, std::string dataHome,
                                   std::string dataDirs, std::chrono::milliseconds answerBound)
    : m_searchPath(std::move(searchPath)),
      m_home(std::move(home)),
      m_dataHome(std::move(dataHome)),
      m_dataDirs(std::move(dataDirs)),
      m_answerBound(answerBound) {}

std::string XdgDesktopPlayer::FindProgram(const std::string& name) const {
    for (const std::string& folder : SplitAtColons(m_searchPath)) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::string XdgDesktopPlayer::DefaultDesktopId() const {
    const std::string xdgMime = FindProgram("xdg-mime");
    if (xdgMime.empty()) {
        return {};
    }
    const std::optional<std::string> answer =
        OutputOf(xdgMime, {"xdg-mime", "query", "default", kMimeType}, m_answerBound);
    return answer ? FirstId(*answer) : std::string();
}

std::string XdgDesktopPlayer::CommandLineFor(const std::string& file) {
    const std::string id = DefaultDesktopId();
    const std::vector<std::string> candidates = DesktopFileCandidates(id);
    if (candidates.empty()) {
        return {};
    }
    std::vector<std::string> dataFolders;
    // The user's own data folder comes first: an entry there overrides the system's.
    if (!m_dataHome.empty() && m_dataHome.front() == '/') {
        dataFolders.push_back(m_dataHome);
    } else if (!m_home.empty()) {
        dataFolders.push_back(m_home + "/.local/share");
    }
    const std::string dirs = m_dataDirs.empty() ? "/usr/local/share:/usr/share" : m_dataDirs;
    for (const std::string& folder : SplitAtColons(dirs)) {
        // A relative folder is not one the desktop reads.
        if (!folder.empty() && folder.front() == '/') {
            dataFolders.push_back(folder);
        }
    }
    for (const std::string& folder : dataFolders) {
        for (const std::string& candidate : candidates) {
            const std::string path = folder + "/applications/" + candidate;
            const std::optional<std::string> text = ReadSmallFile(path);
            if (!text) {
                continue;
            }
            // The first entry of that id is the one the desktop uses, even when it is of no use.
            const DesktopEntry entry = ParseDesktopEntry(*text);
            if (entry.Hidden) {
                return {};
            }
            std::optional<std::vector<std::string>> words = ExecArguments(entry, path, file);
            if (!words) {
                return {};
            }
            std::string& program = words->front();
            if (program.find('/') == std::string::npos) {
                const std::string found = FindProgram(program);
                if (!found.empty()) {
                    program = found;
                }
            }
            return JoinCommandLine(*words, {file});
        }
    }
    return {};
}

}  // namespace host
