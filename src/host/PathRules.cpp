/*
 * Refuses paths with a NUL byte, and both builds and recognises the names of temporary copies;
 * StagingPath and IsStagingName share one name pattern, so they must change together.
 */
#include "host/PathRules.h"

#include "host/FailureText.h"
#include "host/FileError.h"
#include "host/StagedFile.h"

namespace host {

bool HoldsNulByte(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

namespace {

bool IsNumber(std::string_view text) {
    // An empty text also has no non-digit, so without the first test ".-3" would pass as a unique
    // part.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void RefuseNulByte(const std::string& path) {
    if (HoldsNulByte(path)) {
        throw FileError(FileFault::PathHoldsNul, CannotUsePath(path));
    }
}

std::string StagingPath(const std::string& target, std::uint64_t process, std::uint64_t call) {
    return target + "." + std::to_string(process) + "-" + std::to_string(call) + kStagingSuffix;
}

bool IsStagingName(std::string_view name, std::string_view targetName) {
    const std::string_view suffix = kStagingSuffix;
    // The length test keeps prefix and suffix from overlapping and the subtraction below from
    // wrapping.
    if (targetName.empty() || name.size() < targetName.size() + suffix.size() ||
        name.substr(0, targetName.size()) != targetName ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return false;
    }
    // For "orbit.mus.4711-3.grvx3tmp" beside "orbit.mus" this leaves ".4711-3".
    std::string_view unique =
        name.substr(targetName.size(), name.size() - targetName.size() - suffix.size());
    if (unique.empty()) {
        return true;
    }
    if (unique.front() != '.') {
        return false;
    }
    unique.remove_prefix(1);
    const std::size_t dash = unique.find('-');
    // A second dash lands in the latter part and fails there, as in "4711-3-2".
    return dash != std::string_view::npos && IsNumber(unique.substr(0, dash)) &&
           IsNumber(unique.substr(dash + 1));
}

}  // namespace host
