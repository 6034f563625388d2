#pragma once

#include <QFile>
#include <QString>
#include <string>

#include "core/DisplayText.h"

namespace ui {

// Text inside the tool is bytes; the window shows it as UTF-8 where that is valid, else as the
// single-byte code page.
inline QString ToQt(const std::string& bytes) {
    return QString::fromStdString(core::DecodeForDisplay(bytes));
}

// A path's bytes as the toolkit names the same file.
inline QString ToQtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A path the toolkit chose, as the bytes the file system names it by.
inline std::string FromQtPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace ui
