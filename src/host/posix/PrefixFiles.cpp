#include "host/posix/PrefixFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace host::wine {

namespace {

// The names in `folder` of the entries that `keep` accepts, given each entry's name and path,
// in byte order.
std::vector<std::string> NamesIn(
    const std::string& folder,
    const std::function<bool(const std::string& name, const std::string& path)>& keep) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && keep(name, folder + "/" + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsExecutable(const std::string& path) {
    return IsFile(path) && ::access(path.c_str(), X_OK) == 0;
}

int OpenOrdinaryFile(const std::string& path, std::size_t limit, std::size_t& size) {
    // The path is looked at first, so that a device is not even opened; the descriptor is looked
    // at again, as the path may have been changed in between. Opening without waiting keeps a
    // FIFO from stopping the search until something writes to it.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uintmax_t>(status.st_size) > limit) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(status.st_size);
    return fd;
}

std::optional<std::string> ReadOrdinaryFile(const std::string& path, std::size_t limit) {
    std::size_t size = 0;
    const int fd = OpenOrdinaryFile(path, limit, size);
    if (fd < 0) {
        return std::nullopt;
    }
    // One byte more than the file held is asked for, to see that it ends there; a file that has
    // grown since is read on, but never past one byte beyond the limit.
    std::string text(size + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > limit) {
                ::close(fd);
                return std::nullopt;
            }
            text.resize(std::min(limit + 1, 2 * text.size()));
        }
        const ssize_t count = ::read(fd, text.data() + filled, text.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    text.resize(filled);
    return text;
}

std::vector<std::string> FoldersIn(const std::string& folder) {
    return NamesIn(folder,
                   [](const std::string&, const std::string& path) { return IsFolder(path); });
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> files;
    const auto matches = [&suffix](const std::string& name, const std::string& path) {
        return name.size() > suffix.size() && name.ends_with(suffix) && IsFile(path);
    };
    for (const std::string& name : NamesIn(folder, matches)) {
        files.push_back(folder + "/" + name);
    }
    return files;
}

std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FromHome(const std::string& path, const std::string& home) {
    if (path == "~" || path.starts_with("~/")) {
        return home + path.substr(1);
    }
    return path;
}

}  // namespace host::wine
