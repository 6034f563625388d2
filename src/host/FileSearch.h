#pragma once

#include <string>

namespace host {

// Tells whether a path, which may hold the wildcards * and ?, names at least one ordinary file:
// plain, read-only or archive files match; folders, hidden and system files do not.
class FileSearch {
public:
    virtual ~FileSearch() = default;
    virtual bool FindOrdinaryFile(const std::string& pattern) = 0;
};

}  // namespace host
