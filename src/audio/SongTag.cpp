#include "audio/SongTag.h"

#include <cstdint>

namespace audio {
namespace {

// The length of the UTF-8 sequence a lead byte starts, or 0 for a byte that cannot lead one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

void AppendFrame(std::string& body, const char* id, std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The size counts the encoding byte (0: ISO-8859-1) and the text, big-endian, not synchsafe;
    // the two flag bytes stay zero.
    const std::size_t size = text.size() + 1;
    body.append(id, 4);
    body.push_back('\0');
    body.push_back('\0');
    body.push_back(static_cast<char>((size >> 8) & 0xFF));
    body.push_back(static_cast<char>(size & 0xFF));
    body.append(2, '\0');
    body.push_back('\0');
    body.append(text);
}

}  // namespace

std::string Latin1Text(std::string_view text) {
    std::string out;
    bool own = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = SequenceLength(lead);
        std::uint32_t code = lead;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        if (valid && length > 1) {
            code = lead & (0x7Fu >> length);
            for (int k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
                valid = valid && (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3Fu);
            }
            // Over-long forms of three and four bytes, and code points past Unicode's end.
            valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                    code <= 0x10FFFF;
        }
        i += valid ? static_cast<std::size_t>(length) : 1;
        if (!valid || code > 0xFF) {
            out.push_back('?');
        } else if (code >= 0x20 && !(code >= 0x7F && code < 0xA0)) {
            out.push_back(static_cast<char>(code));
            own = own || (code != ' ' && code != '?');
        }
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (!own || first == std::string::npos) {
        return {};
    }
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    if (out.size() > kSongTagTextLimit) {
        out.resize(kSongTagTextLimit);
        out.erase(out.find_last_not_of(' ') + 1);
    }
    return out;
}

std::string BuildSongTag(std::string_view artist, std::string_view title) {
    std::string body;
    AppendFrame(body, "TIT2", title);
    AppendFrame(body, "TPE1", artist);
    if (body.empty()) {
        return {};
    }
    // Version 3, revision 0, no flags; the body's size in four 7-bit groups.
    std::string tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.push_back(static_cast<char>((body.size() >> shift) & 0x7F));
    }
    return tag + body;
}

}  // namespace audio
