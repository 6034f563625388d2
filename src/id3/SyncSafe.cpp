/*
 * Decodes sync-safe numbers and undoes unsynchronisation, keeping no state between calls.
 */
#include "id3/SyncSafe.h"

namespace id3 {

std::optional<std::uint32_t> SyncSafeValue(std::string_view fourBytes) {
    std::uint32_t value = 0;
    for (const char c : fourBytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte & 0x80) != 0) {
            return std::nullopt;
        }
        // Seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257.
        value = value << 7 | byte;
    }
    return value;
}

std::string Resynchronised(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        // Only one 0x00 goes per 0xFF, so FF 00 00 becomes FF 00.
        if (data[i] == '\xFF' && i + 1 < data.size() && data[i + 1] == '\0') {
            ++i;
        }
    }
    return out;
}

}  // namespace id3
