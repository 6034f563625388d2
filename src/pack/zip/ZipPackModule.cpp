// The pack module's entry point, the one symbol it exports: see pack/zip/ZipPackCodec.h.
// GRVX3_MODULE_EXPORT comes from the build: each platform's way to export it.

#include "pack/zip/ZipPackCodec.h"

extern "C" GRVX3_MODULE_EXPORT pack::PackCodec* grvx3_make_pack_codec() {
    return pack::MakeZipPackCodec().release();
}
