#include "id3/ID3v2TagLength.h"

namespace id3 {

std::uint64_t ID3v2TagLength(const unsigned char* header) {
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF ||
        header[4] == 0xFF) {
        return 0;
    }
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[i] & 0x80) {
            return 0;  // Not a sync-safe size, so not a tag header.
        }
        size = (size << 7) | header[i];
    }
    const bool footer = (header[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace id3
