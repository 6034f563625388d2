// The pack module's entry point, the one symbol it exports: see pack/zip/ZipPackCodec.h.

#include "pack/zip/ZipPackCodec.h"

extern "C" __attribute__((visibility("default"))) pack::PackCodec* grvx3_make_pack_codec() {
    return pack::MakeZipPackCodec().release();
}
