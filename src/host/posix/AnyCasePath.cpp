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

bool IsSpecialPart(std::string_view part) {
    return part.empty() || part == "." || part == "..";
}

}  // namespace

std::optional<std::string> FolderListings::Find(const std::string& folder,
                                                const std::string& name) {
    // The name as spelt wins; else, of all the spellings that differ only in case, the one in
    // upper case comes first in byte order ('A' is before 'a'), so where it is there it is the
    // answer the listing would give. A game copied from a CD spells every name so, and then no
    // folder is listed at all.
    const std::string in = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (IsThere(in + name)) {
        return name;
    }
    if (const std::string upper = AsciiUpper(name); upper != name && IsThere(in + upper)) {
        return upper;
    }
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
            listing.names.emplace_back(entry->d_name);
        }
        known = m_folders.insert_or_assign(folder, std::move(listing)).first;
    }
    const Listing& listing = known->second;
    if (!listing.readable) {
        return std::nullopt;
    }
    const std::string* found = nullptr;
    for (const std::string& candidate : listing.names) {
        if (candidate.size() != name.size() || !EqualsIgnoringAsciiCase(candidate, name)) {
            continue;
        }
        if (found == nullptr || candidate < *found) {
            found = &candidate;
        }
    }
    return found != nullptr ? std::optional<std::string>(*found) : std::nullopt;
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
    // Without listings of the caller's, each folder is listed for this one path.
    FolderListings own;
    FolderListings& shared = listings != nullptr ? *listings : own;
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
        const std::optional<std::string> name =
            IsSpecialPart(part) ? std::optional<std::string>(part) : shared.Find(found, part);
        if (!name) {
            return found + path.substr(at);
        }
        found += *name;
        at = end;
    }
    return found;
}

}  // namespace host
