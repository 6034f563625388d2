/*
 * Works out a tag's whole extent from its header bytes alone, without reading the body.
 */
#include "id3/ID3v2TagLength.h"

#include <optional>
#include <string_view>

#include "id3/SyncSafe.h"

namespace id3 {

std::uint64_t ID3v2TagLength(const unsigned char* header) {
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF ||
        header[4] == 0xFF) {
        return 0;
    }
    const std::optional<std::uint32_t> size =
        SyncSafeValue(std::string_view(reinterpret_cast<const char*>(header) + 6, 4));
    if (!size) {
        return 0;  // Not a sync-safe size, so not a tag header.
    }
    const bool footer = (header[5] & 0x10) != 0;
    // The stored size leaves out the ten-byte header and footer: size bytes 00 00 02 01 give 257,
    // so 267, or 277 with a footer.
    return 10 + std::uint64_t{*size} + (footer ? 10 : 0);
}

}  // namespace id3
