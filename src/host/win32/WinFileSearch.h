#pragma once

#include <string>

#include "host/FileSearch.h"

namespace host {

// The directory search of the Windows build, over the system's own search: the path is searched
// exactly as given, its wildcards as the system reads them, and a name counts when its file is
// neither a folder nor hidden nor a system file. A search the system refuses (a malformed path, a
// missing drive, a drive without a disk) finds nothing.
class WinFileSearch : public FileSearch {
public:
    WinFileSearch() = default;

    bool FindOrdinaryFile(const std::string& pattern) override;
};

}  // namespace host
