#pragma once

#include <string>

#include "host/AudioConverter.h"

namespace core {

// What a conversion did, in one line: "converted from FLAC (48 kHz mono) to MP3 44.1 kHz stereo
// 128 kbit/s".
std::string ConversionReport(const host::ConvertedForm& form);

// That an MP3 file went in with its last frame cut, and how long the whole frames before it play:
// "it ends inside a frame; 3:25.4 of it decodes".
std::string CutFrameReport(double wholeSeconds);

}  // namespace core
