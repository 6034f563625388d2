/*
 * Judges drags and drops on the watched widgets, looking up each one's row in a shared map. A drag
 * is accepted or refused on the file it carries and the row under it, and the drop repeats that
 * test before it queues the form's work. The pack answer is remembered from one event to the next
 * until a drop clears it.
 */
#include "ui/qt/RowDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "ui/qt/QtText.h"

namespace ui {

// `form` is kept by reference and must outlive this object, which `parent` owns.
RowDrop::RowDrop(QObject* parent, frmMain& form, std::function<void()> dropped)
    : QObject(parent), m_form(form), m_dropped(std::move(dropped)) {}

void RowDrop::Watch(QWidget* label, std::int16_t index) {
    // Watching the same label again replaces its row; the filter still runs once per event.
    m_rows[label] = index;
    label->setAcceptDrops(true);
    label->installEventFilter(this);
}

void RowDrop::WatchWindow(QWidget* window) {
    m_rows[window] = -1;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool RowDrop::IsPack(const std::string& file) {
    // One answer is held, keyed by path, so another file's drag replaces it.
    if (!m_lastAsked || m_lastAsked->first != file) {
        m_lastAsked = std::pair{file, m_form.IsPack(file)};
    }
    return m_lastAsked->second;
}

std::optional<std::string> RowDrop::DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return std::nullopt;
    }
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    // A folder is refused here; a file that cannot be read is Change Track's to pass over.
    if (QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return FromQtPath(path);
}

bool RowDrop::eventFilter(QObject* watched, QEvent* event) {
    const auto row = m_rows.find(watched);
    if (row == m_rows.end()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const std::optional<std::string> file = DroppedFile(drag->mimeData());
            // A pack passes even on a row that refuses files; the window's -1 never reaches
            // AcceptsDrop.
            if (file && (IsPack(*file) || (row->second >= 0 && m_form.AcceptsDrop(row->second)))) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> file = DroppedFile(drop->mimeData());
            const bool pack = file && IsPack(*file);
            // Cleared only after the drop has used it, so the next drag asks the form afresh, even
            // for the same path.
            m_lastAsked.reset();
            if (!file || (!pack && (row->second < 0 || !m_form.AcceptsDrop(row->second)))) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // The change or import runs once the drop has ended, so the file manager learns at
            // once that the file was taken and is not held while its work copies or converts.
            QMetaObject::invokeMethod(
                this,
                [this, pack, index = row->second, path = *file] {
                    // Works on copies, as the event and `file` are gone by now; were this object
                    // destroyed first, the queued call would be dropped.
                    if (pack) {
                        m_form.DropPack(path);
                    } else {
                        m_form.DropFile(index, path);
                    }
                    if (m_dropped) {
                        m_dropped();
                    }
                },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace ui
