#pragma once

#include <memory>
#include <string>

#include "host/FileSystem.h"
#include "pack/Manifest.h"
#include "pack/PackZip.h"

namespace pack {

// A pack opened and checked before anything is unpacked to the game folder: every entry's name
// stays inside the pack, the manifest is read under its cap and parsed (ParseManifest), each
// file it lists is there with the size it gives, and the entries add up to no more than the cap.
struct OpenedPack {
    std::unique_ptr<PackZip> Zip;
    Manifest Contents;
};

// Opens `path`, an ordinary file, through `files`. Throws PackRefused with the reason, and
// host::FileError when the file cannot be opened or read.
OpenedPack OpenPack(host::FileSystem& files, const std::string& path);

// Unpacks every file the manifest lists and checks its length and SHA-256. Throws PackRefused.
void VerifyPack(OpenedPack& pack);

// The refusal of the pack at `path` for `reason`, as the user is told it.
std::string PackRefusal(const std::string& path, const std::string& reason);

}  // namespace pack
