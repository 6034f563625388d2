#include "ui/WindowPacks.h"

#include <exception>

#include "host/AsciiCase.h"
#include "pack/PackImport.h"
#include "pack/PackReader.h"

namespace ui {

pack::PackCodec* WindowPacks::Codec() {
    if (!m_loaded) {
        m_loaded = true;
        m_codec = pack::LoadPackCodec(m_load, m_failure);
    }
    return m_codec.get();
}

std::optional<int> WindowPacks::TrackCount(const std::string& path) {
    // A pack is told by its name first, so that a dropped track is never opened as a zip.
    const std::string name = host::AsciiLower(path);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zip") != 0 || Codec() == nullptr) {
        return std::nullopt;
    }
    try {
        return static_cast<int>(pack::OpenPack(*m_codec, m_files, path).Contents.Slots.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string WindowPacks::Apply(core::Soundtrack& soundtrack, const std::string& path) {
    if (Codec() == nullptr) {
        return pack::PackRefusal(path, m_failure);
    }
    return pack::ImportPack(*m_codec, soundtrack, m_files, path).Refusal;
}

}  // namespace ui
