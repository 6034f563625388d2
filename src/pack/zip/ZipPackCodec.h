#pragma once

#include <memory>

#include "pack/PackCodec.h"

namespace pack {

// The packs' zip archives by libzip, read and written through the file-system layer so that
// libzip opens no path of its own, and their SHA-256 by Nettle. The programs reach it through
// the module grvx3-pack.so (ZipPackModule.cpp); the tests link it.
std::unique_ptr<PackCodec> MakeZipPackCodec();

// Nettle's SHA-256 (NettleSha256.cpp).
std::unique_ptr<Sha256> MakeNettleSha256();

}  // namespace pack
