/*
 * Answers whether a path, or a pattern in its last component, names at least one ordinary file.
 * FindOrdinaryFile turns the separators to "/", splits folder from name, then either checks that
 * one path directly or reads the folder until an entry passes both MatchesWildcards and
 * IsOrdinaryFile. No state is kept between calls, and a folder that cannot be opened counts as no
 * match.
 */
#include "host/posix/PosixFileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include "host/posix/NativePath.h"

namespace host {

namespace {

bool HasWildcards(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

bool IsOrdinaryFile(const std::string& path, const std::string& name) {
    // A path ending in "/" arrives here with an empty name.
    if (name.empty() || name.front() == '.') {
        return false;
    }
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool MatchesWildcards(const std::string& pattern, const std::string& name) {
    // Greedy matching that backs up to the last * on a mismatch; linear in practice and never
    // recursive, whatever the pattern.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string::npos) {
            // The last * takes one more character: "*ab" on "aab" fails at the second a, resumes
            // with n = 1 and matches.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool PosixFileSearch::FindOrdinaryFile(const std::string& pattern) {
    if (pattern.empty()) {
        return false;
    }
    const std::string path = NativePath(pattern);
    const std::size_t slash = path.rfind('/');
    // The folder keeps its slash, so "/a.ini" gives "/" and folder + candidate needs no separator.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (HasWildcards(folder)) {
        return false;
    }
    if (!HasWildcards(name)) {
        return IsOrdinaryFile(path, name);
    }

    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    bool found = false;
    while (!found) {
        const dirent* item = ::readdir(directory);
        if (item == nullptr) {
            break;
        }
        const std::string candidate = item->d_name;
        // The name test comes first, which spares a stat for entries that do not match.
        found = MatchesWildcards(name, candidate) && IsOrdinaryFile(folder + candidate, candidate);
    }
    ::closedir(directory);
    return found;
}

}  // namespace host
