#pragma once

#include <string>

#include "host/AudioConverter.h"

namespace core {

// What a conversion did, in one line: "converted from FLAC (48 kHz mono) to MP3 44.1 kHz stereo
// 128 kbit/s".
std::string ConversionReport(const host::ConvertedForm& form);

}  // namespace core
