#pragma once

#include <string>

namespace host {

// The desktop's own application for MP3 audio, to which the hand-off gives a file when no outside
// player's command line is stored. Windows has none of its own; the hand-off there asks for the
// player's folder as it always did.
class DesktopPlayer {
public:
    virtual ~DesktopPlayer() = default;

    // The command line, as ProgramStarter::Start reads it with `file` among the tool's paths, that
    // opens `file` in the desktop's default application for MP3 audio, the file one argument of
    // it; empty when the desktop names no such application or its entry cannot start one.
    virtual std::string CommandLineFor(const std::string& file) = 0;
};

}  // namespace host
