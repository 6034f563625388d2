#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/FileSystem.h"
#include "pack/Manifest.h"
#include "pack/PackCodec.h"

namespace pack {

// A pack that is refused: what() is the reason, worded to follow "Cannot apply the pack ...: ".
class PackRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A pack opened and checked before anything is unpacked to the game folder: every entry's name
// stays inside the pack, the manifest is read under its cap and parsed (ParseManifest), each
// file it lists is there with the size it gives, and the entries add up to no more than the cap.
struct OpenedPack {
    std::unique_ptr<ArchiveReader> Zip;
    Manifest Contents;
};

// Opens `path`, an ordinary file, through `files`. Throws PackRefused with the reason, and
// host::FileError when the file cannot be opened or read.
OpenedPack OpenPack(PackCodec& codec, host::FileSystem& files, const std::string& path);

// Unpacks every file the manifest lists and checks its length and SHA-256. Throws PackRefused.
void VerifyPack(PackCodec& codec, OpenedPack& pack);

// Unpacks the file of `slot` into `sink`, held to its length and its CRC-32 (which the archive
// gives), for a pack that VerifyPack has checked through the same open file. Throws PackRefused.
void UnpackVerified(OpenedPack& pack, const PackSlot& slot, const ByteSink& sink);

// The refusal of the pack at `path` for `reason`, as the user is told it.
std::string PackRefusal(const std::string& path, const std::string& reason);

}  // namespace pack
