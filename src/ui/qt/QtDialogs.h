#pragma once

#include <QString>
#include <string>

#include "host/Dialogs.h"

class QWidget;

namespace ui {

// The Qt message boxes, file dialog and folder picker, modal over the window.
class QtDialogs : public host::Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    void SetOwner(QWidget* owner) { m_owner = owner; }

    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string& title) override;
    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                               const std::string& InitialName, const std::string& Filter,
                               const std::string& InitialDir,
                               const std::string& DefaultExt) override;
    std::string BrowseFolder(const std::string& Prompt) override;

private:
    QWidget* m_owner;
};

// The Qt name filter for a filter of description and pattern pairs, each ended by NUL
// ("MP3 Files" NUL "*.mp3" gives "MP3 Files (*.mp3)").
std::string QtNameFilter(const std::string& filter);

// The file that the open dialog takes for the typed `path`: `path` with "." and `suffix` added
// when its name has no extension, it names no folder and that file exists, else `path` as typed.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

}  // namespace ui
