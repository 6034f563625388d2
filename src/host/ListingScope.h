#pragma once

namespace host {

// While one lives, the file-system layer reads each folder it must search for a name in another
// case once and answers every later search of that folder from that one listing, as long as the
// folder stays unchanged. One operation (naming the 20 slots, one change, one restore) holds one,
// so that a window command later sees files changed meanwhile.
class ListingScope {
public:
    virtual ~ListingScope() = default;
};

}  // namespace host
