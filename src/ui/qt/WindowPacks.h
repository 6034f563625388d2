#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/FileSystem.h"
#include "pack/PackCodec.h"
#include "ui/SoundtrackPacks.h"

namespace ui {

// The Linux window's packs: the pack library over the codec of the pack module, which is loaded
// when a dropped file is first looked at, never at the window's start.
class WindowPacks final : public SoundtrackPacks {
public:
    explicit WindowPacks(host::FileSystem& files) : m_files(files) {}

    std::optional<int> TrackCount(const std::string& path) override;
    std::string Apply(core::Soundtrack& soundtrack, const std::string& path) override;

private:
    // The codec, loaded on first use; null, with m_failure set, when the module cannot be.
    pack::PackCodec* Codec();

    host::FileSystem& m_files;
    std::unique_ptr<pack::PackCodec> m_codec;
    bool m_loaded = false;
    std::string m_failure;
};

}  // namespace ui
