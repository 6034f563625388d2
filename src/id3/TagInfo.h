#pragma once

#include <string>

namespace id3 {

// One tag as the reader returns it, the same record for ID3v1 and ID3v2. A fresh record has every
// fixed-width field filled with NUL bytes, Genre empty and Found false; readers of a filled record
// trim spaces and cut at the first NUL themselves. A fixed-width field holds its width in
// characters: that many bytes as an ID3v1 tag and ID3v2 text in ISO-8859-1 store them, or, for
// text the reader decoded from UTF-16 or UTF-8, that many whole characters in the platform's name
// bytes, which may take more bytes than characters.
struct TagInfo {
    static constexpr std::size_t kMarkerWidth = 3;
    static constexpr std::size_t kTextWidth = 30;
    static constexpr std::size_t kYearWidth = 4;

    std::string Marker = std::string(kMarkerWidth, '\0');
    std::string Title = std::string(kTextWidth, '\0');
    std::string Artist = std::string(kTextWidth, '\0');
    std::string Album = std::string(kTextWidth, '\0');
    std::string Year = std::string(kYearWidth, '\0');
    std::string Comment = std::string(kTextWidth, '\0');
    std::string Genre;
    bool Found = false;

    bool operator==(const TagInfo&) const = default;
};

}  // namespace id3
