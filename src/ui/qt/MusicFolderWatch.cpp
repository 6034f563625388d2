/*
 * Reports changes in one folder through a callback, merging a burst into a single call: watcher
 * signals restart a one-shot timer, and its timeout renews the file watches, then calls back.
 */
#include "ui/qt/MusicFolderWatch.h"

#include <QDir>
#include <QStringList>
#include <utility>

#include "ui/qt/QtText.h"

namespace ui {

MusicFolderWatch::MusicFolderWatch(QObject* parent, std::function<void()> changed)
    : QObject(parent), m_changed(std::move(changed)) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kFolderQuietMilliseconds);
    // Each change starts the wait again, so a burst of them is told once.
    auto restart = [this] { m_quiet.start(); };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, restart);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, restart);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        // Renewed before the callback, so files made or replaced during the burst are already
        // watched while it runs.
        WatchFiles();
        m_changed();
    });
}

void MusicFolderWatch::Watch(const std::string& folder) {
    if (const QStringList watched = m_watcher.files() + m_watcher.directories();
        !watched.isEmpty()) {
        m_watcher.removePaths(watched);
    }
    // Set before WatchFiles, which lists this folder.
    m_folder = ToQtPath(folder);
    m_watcher.addPath(m_folder);
    WatchFiles();
}

void MusicFolderWatch::WatchFiles() {
    // Qt warns when handed an empty list, hence the check here and before addPaths.
    if (const QStringList files = m_watcher.files(); !files.isEmpty()) {
        m_watcher.removePaths(files);
    }
    const QDir folder(m_folder);
    QStringList files;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        files.append(folder.filePath(name));
    }
    if (!files.isEmpty()) {
        m_watcher.addPaths(files);
    }
}

}  // namespace ui
