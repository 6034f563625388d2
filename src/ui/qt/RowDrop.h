#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/frmMain.h"

class QDropEvent;
class QMimeData;

namespace ui {

// Lets a file dropped from the desktop's file manager onto a row's number or name label run
// Change Track on that row. It watches the labels as an event filter, so the labels, their layout
// and their mouse handling stay as they are. One local file is taken; several files, a folder, or
// anything that is no local file is refused, as is the previewed row, without a box: the drag
// cursor shows the refusal. A pack (a zip whose manifest reads) dropped anywhere on the window,
// on a row or not, is the form's to apply instead.
class RowDrop : public QObject {
public:
    // `dropped` runs after a drop was handed to the form, which happens once the drop event has
    // been answered, so the view can redraw the rows.
    RowDrop(QObject* parent, frmMain& form, std::function<void()> dropped);

    // Takes drops on `label` for row `index`.
    void Watch(QWidget* label, std::int16_t index);
    // Takes a pack dropped anywhere on `window`, rows included; nothing else is taken there.
    void WatchWindow(QWidget* window);

    // The one local file that `data` carries, as the bytes the file system names it by; none
    // for several files, a folder, or anything else.
    static std::optional<std::string> DroppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `file` is a pack, asked of the form once per drag, not at every move.
    bool IsPack(const std::string& file);

    frmMain& m_form;
    std::function<void()> m_dropped;
    std::map<QObject*, std::int16_t> m_rows;  // the window's own entry has no row, -1
    std::optional<std::pair<std::string, bool>> m_lastAsked;
};

}  // namespace ui
