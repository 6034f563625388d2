#pragma once

#include "fakes/MemorySettings.h"
#include "fakes/ScratchFolder.h"

namespace fakes {

// A settings store of a test's own, which no other test sees. The machine's registry is shared by
// every test process running at once, so the registry is held in memory, and `folder` is not
// needed.
class TestSettings : public MemorySettings {
public:
    explicit TestSettings(const ScratchFolder& /*folder*/) {}
};

}  // namespace fakes
