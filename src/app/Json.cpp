#include "app/Json.h"

#include <cstdint>
#include <cstdio>

#include "core/DisplayText.h"

namespace app {

std::string JsonBytes(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    out += escape;
                } else {
                    // From 0x80 up a byte takes two: 0xE9 goes out as C3 A9.
                    core::AppendUtf8(out, byte);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace app
