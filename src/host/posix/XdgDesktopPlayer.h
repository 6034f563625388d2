#pragma once

#include <chrono>
#include <string>

#include "host/DesktopPlayer.h"

namespace host {

// The desktop's default application for MP3 audio on Linux, as `xdg-mime query default
// audio/mpeg` names it: that desktop file id is looked for below "applications" in the user's data
// folder, then in each of the system's data folders, the first one found wins, and its Exec line
// gives the program and arguments (ExecArguments). A program named without "/" is taken from the
// first folder of the search path that holds it, so that nothing in it is read the Windows way.
// No xdg-mime, an answer of no application, an id found nowhere, a hidden entry or an Exec line
// that cannot be read or that puts the file inside a quoted word (ExecArguments) all mean that
// the desktop names none. xdg-mime runs without a shell and with no input (OutputOf); its answer
// is what it printed when it ends with status 0 within `answerBound`, counted from its start. One
// still running then is ended with whatever it started, and its first line, when it printed one
// whole, is its answer.
class XdgDesktopPlayer final : public DesktopPlayer {
public:
    // `searchPath` as PATH gives it; `dataHome` and `dataDirs` as XDG_DATA_HOME and XDG_DATA_DIRS
    // give them, empty for their defaults ("$HOME/.local/share", "/usr/local/share:/usr/share").
    XdgDesktopPlayer(std::string searchPath, std::string home, std::string dataHome,
                     std::string dataDirs,
                     std::chrono::milliseconds answerBound = std::chrono::seconds(3));

    std::string CommandLineFor(const std::string& file) override;

    // The MIME type whose default application plays a slot's music.
    static constexpr const char* kMimeType = "audio/mpeg";

private:
    std::string DefaultDesktopId() const;
    std::string FindProgram(const std::string& name) const;

    std::string m_searchPath;
    std::string m_home;
    std::string m_dataHome;
    std::string m_dataDirs;
    std::chrono::milliseconds m_answerBound;
};

}  // namespace host
