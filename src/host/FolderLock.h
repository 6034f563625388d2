#pragma once

namespace host {

// The exclusive lock of a game's music folder; released when the object goes away.
class FolderLock {
public:
    virtual ~FolderLock() = default;
};

}  // namespace host
