#include "host/posix/XdgDesktopPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "host/DesktopEntry.h"
#include "host/TrimBlanks.h"
#include "host/WindowsCommandLine.h"
#include "host/posix/ProgramOutput.h"

namespace host {

namespace {

// More than any desktop file id; what goes beyond is not read.
constexpr std::size_t kMostAnswerBytes = 4096;
// A desktop entry is a few kilobytes; a larger file is no entry.
constexpr std::size_t kMostEntryBytes = 1 << 20;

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

// The text of the desktop entry at `path`; none unless it is an ordinary file of at most
// kMostEntryBytes. O_NONBLOCK keeps a FIFO of that name from stalling the hand-off.
std::optional<std::string> ReadEntryFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) <= kMostEntryBytes) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count == 0) {
                break;
            }
            // A file that grows past the size while it is read is no entry either.
            if (count < 0 || text->size() + static_cast<std::size_t>(count) > kMostEntryBytes) {
                text.reset();
                break;
            }
            text->append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return text;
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
    const std::optional<ProgramOutput> answer = OutputOf(
        xdgMime, {"xdg-mime", "query", "default", kMimeType}, m_answerBound, kMostAnswerBytes);
    if (!answer) {
        return {};
    }
    // An xdg-mime that has to be ended at the bound may have answered all the same: a line is
    // whole once its line break is written. One that ended by itself answered only if it ended
    // well.
    if (answer->cutOff) {
        const std::size_t lineEnd = answer->text.find('\n');
        return lineEnd == std::string::npos ? std::string()
                                            : FirstId(answer->text.substr(0, lineEnd));
    }
    return answer->exitStatus == 0 ? FirstId(answer->text) : std::string();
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
            const std::optional<std::string> text = ReadEntryFile(path);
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
