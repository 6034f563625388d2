#pragma once

#include <cstdint>
#include <string>

namespace host {

// The answer of PlayPreview when the machine has no sound output at all, as distinct from a file
// that cannot be played. A player that cannot tell the two apart never gives it; the system's
// multimedia errors are all above 255.
inline constexpr std::uint32_t kNoSoundOutput = 3;

// The preview device: plays one music file in a loop, in the background, until it is closed. At
// most one file is open at a time; the window closes the running preview before it opens another.
class PreviewPlayer {
public:
    virtual ~PreviewPlayer() = default;

    // Opens `FileName` and starts playing it from the start, over again at its end. Answers 0 once
    // playback has started, a non-zero code when the file cannot be decoded or no output can be
    // opened (kNoSoundOutput when there is none to open); nothing then stays open.
    virtual std::uint32_t PlayPreview(const std::string& FileName) = 0;

    // Stops the sound at once and closes the device; harmless when nothing is open.
    virtual void ClosePreview() = 0;
};

}  // namespace host
