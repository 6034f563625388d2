#pragma once

namespace host {

// The form of the game's MP3 data, as the first audio frame of a stock track gives it: a
// replacement that has to be made is made in the same form, so the game plays it as it plays its
// own music.
struct StreamFormat {
    int SampleRate = 0;   // in Hz
    int Channels = 0;     // 1 or 2
    int BitrateKbps = 0;  // of the first frame
};

}  // namespace host
