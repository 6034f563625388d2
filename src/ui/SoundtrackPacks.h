#pragma once

#include <optional>
#include <string>

#include "core/Soundtrack.h"

namespace ui {

// Whole soundtracks saved as one file, for a window that is given them: what a view whose build
// has packs hands frmMain, so that the window's logic needs no zip library of its own.
class SoundtrackPacks {
public:
    virtual ~SoundtrackPacks() = default;
    // How many tracks the pack at `path` gives: a zip file whose soundtrack.json parses. None for
    // any other file. Never throws.
    virtual std::optional<int> TrackCount(const std::string& path) = 0;
    // Applies the pack at `path` to the soundtrack's game folder, all of it or nothing. Answers
    // why it was refused, naming the pack; empty once applied. Throws host::FileError.
    virtual std::string Apply(core::Soundtrack& soundtrack, const std::string& path) = 0;
};

// The question a dropped pack asks before it is applied.
inline std::string ApplyPackQuestion(const std::string& name, int tracks) {
    return "Apply the soundtrack in \"" + name + "\" (" + std::to_string(tracks) +
           (tracks == 1 ? " track)?" : " tracks)?");
}

}  // namespace ui
