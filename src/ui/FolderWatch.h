#pragma once

#include <string>

namespace ui {

// How long a folder must be quiet after a change before the window is told of it: a change or a
// restore by another program makes, writes and renames several files within a few milliseconds,
// and the window reads its rows once for them all.
inline constexpr int kFolderQuietMilliseconds = 200;

// A watch on one folder that each view implements with its toolkit's or system's notifications.
// It tells the window, on the window's own thread, that a file in the folder was made, removed,
// renamed or written, by whichever program, a burst of changes as one once the folder has been
// quiet for kFolderQuietMilliseconds.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Watches `folder` from now on, in place of any folder before. A folder that cannot be
    // watched is left unwatched without a word: the window then reads its rows only for its own
    // commands.
    virtual void Watch(const std::string& folder) = 0;
};

}  // namespace ui
