#include "host/posix/AnyCasePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "host/AsciiCase.h"

namespace host {

namespace {

bool IsThere(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Whether a failed lookup says only that a name is missing along the path; any other failure, a
// folder the user may not read for instance, is left to the operation to report.
bool MissingName(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// The name in `folder` ("" for the current folder) that matches `name` in any case, the first in
// byte order; none when no name does or the folder cannot be listed.
std::optional<std::string> NameInAnyCase(const std::string& folder, const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.empty() ? "." : folder.c_str()),
                                                ::closedir);
    if (!listing) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == name) {
            return name;
        }
        if (EqualsIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
            found = std::string(candidate);
        }
    }
    return found;
}

bool IsSpecialPart(std::string_view part) {
    return part.empty() || part == "." || part == "..";
}

}  // namespace

std::optional<std::string> FolderListings::Find(const std::string& folder,
                                                const std::string& name) {
    const char* const listed = folder.empty() ? "." : folder.c_str();
    struct stat info {};
    Listing::Stamp stamp;
    if (::stat(listed, &info) == 0) {
        stamp = {.device = static_cast<long long>(info.st_dev),
                 .inode = static_cast<long long>(info.st_ino),
                 .changeSeconds = info.st_ctim.tv_sec,
                 .changeNanoseconds = info.st_ctim.tv_nsec,
                 .modifySeconds = info.st_mtim.tv_sec,
                 .modifyNanoseconds = info.st_mtim.tv_nsec};
    }
    auto known = m_folders.find(folder);
    if (known == m_folders.end() || !(known->second.stamp == stamp)) {
        Listing listing;
        listing.stamp = stamp;
        std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(listed), ::closedir);
        listing.readable = entries != nullptr;
        while (entries) {
            const dirent* entry = ::readdir(entries.get());
            if (entry == nullptr) {
                break;
            }
            const std::string candidate = entry->d_name;
            auto [at, added] = listing.byFolded.try_emplace(AsciiLower(candidate), candidate);
            if (!added && candidate < at->second) {
                at->second = candidate;
            }
        }
        known = m_folders.insert_or_assign(folder, std::move(listing)).first;
    }
    const Listing& listing = known->second;
    if (!listing.readable) {
        return std::nullopt;
    }
    const auto match = listing.byFolded.find(AsciiLower(name));
    if (match == listing.byFolded.end()) {
        return std::nullopt;
    }
    // The name as spelt wins over the first in byte order; it is there when an lstat of it
    // succeeds, which the listing would show as well but this asks the disk itself.
    if (match->second != name && IsThere(folder.empty() ? name : folder + "/" + name)) {
        return name;
    }
    return match->second;
}

std::string PathInAnyCase(const std::string& path, FolderListings* listings) {
    if (path.empty() || IsThere(path) || !MissingName(errno)) {
        return path;
    }
    // The longest leading part that is there as spelt: the folders a user picked usually are, and
    // only the parts below them need a listing.
    std::size_t kept = path.size();
    for (;;) {
        const std::size_t slash = path.rfind('/', kept - 1);
        if (slash == std::string::npos) {
            kept = 0;
            break;
        }
        kept = slash;
        if (kept == 0 || IsThere(path.substr(0, kept))) {
            break;
        }
    }
    // `found` is the path so far as the disk spells it; `kept` is where its next "/" or the
    // first part of a relative path starts.
    std::string found = path.substr(0, kept);
    std::size_t at = kept;
    while (at < path.size()) {
        if (path[at] == '/') {
            found += '/';
            ++at;
            continue;
        }
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(at, end - at);
        const std::optional<std::string> name = IsSpecialPart(part)
                                                    ? std::optional<std::string>(part)
                                                : listings != nullptr ? listings->Find(found, part)
                                                                      : NameInAnyCase(found, part);
        if (!name) {
            return found + path.substr(at);
        }
        found += *name;
        at = end;
    }
    return found;
}

}  // namespace host
