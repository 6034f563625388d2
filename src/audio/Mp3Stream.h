#pragma once

#include <optional>

#include "host/StreamFormat.h"
#include "id3/ByteSource.h"

namespace audio {

// The form of the MP3 data in `file` when it is MP3 data: an ID3v2 tag at its start or none, then
// MPEG Layer III frames whose headers chain by their lengths, the first few of them checked, so a
// file is told by its bytes and never by its name. None for any other file, and for one that
// cannot be read.
std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file);

}  // namespace audio
