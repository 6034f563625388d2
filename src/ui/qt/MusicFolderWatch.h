#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "ui/FolderWatch.h"

namespace ui {

// The watch on the music folder in the Qt window: the toolkit's file-system watcher on the folder,
// which sees names made, removed and renamed, and on each file in it, which sees a file written
// in place. `changed` runs on the window's thread once the folder has been quiet for
// kFolderQuietMilliseconds after a change.
class MusicFolderWatch : public QObject, public FolderWatch {
public:
    MusicFolderWatch(QObject* parent, std::function<void()> changed);

    void Watch(const std::string& folder) override;

private:
    // The folder's files as they are now, in place of those watched before: a file renamed over
    // another is a new file, which the watch on the old one never sees.
    void WatchFiles();

    std::function<void()> m_changed;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QString m_folder;
};

}  // namespace ui
