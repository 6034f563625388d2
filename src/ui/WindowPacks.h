#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/FileSystem.h"
#include "pack/PackCodec.h"
#include "pack/PackModule.h"
#include "ui/SoundtrackPacks.h"

namespace ui {

// The windows' packs: the pack library over the codec of the pack module, which `load` loads
// when a dropped file is first looked at, never at the window's start.
class WindowPacks final : public SoundtrackPacks {
public:
    WindowPacks(host::FileSystem& files, pack::ModuleEntryLoader load)
        : m_files(files), m_load(load) {}

    std::optional<int> TrackCount(const std::string& path) override;
    std::string Apply(core::Soundtrack& soundtrack, const std::string& path) override;

private:
    // The codec, loaded on first use; null, with m_failure set, when the module cannot be.
    pack::PackCodec* Codec();

    host::FileSystem& m_files;
    pack::ModuleEntryLoader m_load;
    std::unique_ptr<pack::PackCodec> m_codec;
    bool m_loaded = false;
    std::string m_failure;
};

}  // namespace ui
