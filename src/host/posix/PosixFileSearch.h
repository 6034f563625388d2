#pragma once

#include <string>

#include "host/FileSearch.h"

namespace host {

// The directory search of the Linux build, which checks the settings store's INI locations. Those
// are named the Windows way, so "\" separates folders as "/" does (NativePath). A path names an
// ordinary file when it is a regular file (a link to one counts) whose name does not start with
// "." (hidden on Linux). The wildcards * and ? may stand in the last path component only; letter
// case is significant, as on the disk.
class PosixFileSearch : public FileSearch {
public:
    PosixFileSearch() = default;

    bool FindOrdinaryFile(const std::string& pattern) override;
};

// Whether `name` matches `pattern`, in which * stands for any run of characters and ? for exactly
// one; every other character, "[" included, stands for itself.
bool MatchesWildcards(const std::string& pattern, const std::string& name);

}  // namespace host
