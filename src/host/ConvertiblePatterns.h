#pragma once

namespace host {

// The file patterns of the formats the converter module decodes, for the open dialog's "Other
// Audio Files" filter. They are known without the module, whose libraries are slow to load and
// which a byte copy of an MP3 file never needs; a test holds them equal to the module's own
// answer.
inline constexpr const char* kConvertiblePatterns =
    "*.flac *.ogg *.oga *.opus *.m4a *.aac *.wav *.aif *.aiff *.wma *.wv *.ape";

}  // namespace host
