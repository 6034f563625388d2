#pragma once

#include <string>
#include <vector>

#include "core/Soundtrack.h"
#include "host/AudioConverter.h"
#include "host/FileSystem.h"
#include "pack/Manifest.h"
#include "pack/PackCodec.h"

namespace pack {

// Writes the soundtrack's replaced slots, as its rows name them, into a new pack at `packPath`:
// each music file as it is, and a manifest with its size, SHA-256, display name and, where
// `converter` can measure, its loudness. Stock slots are left out. The pack is written beside its
// target and renamed over it once flushed, under the folder's lock so that no slot changes while
// it is read. Answers the slots written. Throws host::FileError.
std::vector<PackSlot> ExportPack(PackCodec& codec, core::Soundtrack& soundtrack,
                                 host::FileSystem& files, host::AudioConverter* converter,
                                 const std::string& packPath, const std::string& toolVersion);

}  // namespace pack
