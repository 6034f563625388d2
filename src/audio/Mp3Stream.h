#pragma once

#include <cstdint>
#include <optional>

#include "host/StreamFormat.h"
#include "id3/ByteSource.h"

namespace audio {

// Where the MP3 audio of a file lies and how it ends, as a standard decoder finds it.
struct Mp3Layout {
    host::StreamFormat Format;     // of the first frame
    std::uint64_t AudioStart = 0;  // the first frame
    std::uint64_t AudioEnd = 0;    // where the frames end: the file's end, or its trailing tags
    bool Riff = false;             // the frames are the data of a RIFF/WAVE file (format 0x55)
    bool FreeFormat = false;       // the frames give no bit rate; their length is found instead
    // The last frame runs past the end of the audio, as in a download cut short; the frames
    // before it still decode, `WholeSeconds` of them.
    bool CutFrame = false;
    double WholeSeconds = 0;
};

// The layout of the MP3 data in `file` when it is MP3 data, told by its bytes and never by its
// name: after any number of ID3v2 tags and any run of zero bytes, MPEG Layer III frames whose
// headers chain by their lengths, found by a resync within the first 64 KB as decoders do; or the
// data of a RIFF/WAVE file whose format is MPEG Layer III. A short file is MP3 data when its
// frames, however few, chain up to its end, to a trailing tag (ID3v1, APE, Lyrics3) or into a cut
// frame. None for any other file (Layer I and II included), and for one that cannot be read.
std::optional<Mp3Layout> ProbeMp3(id3::ByteSource& file);

// The form of the first frame of the MP3 data in `file`; none when it is no MP3 data.
std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file);

}  // namespace audio
