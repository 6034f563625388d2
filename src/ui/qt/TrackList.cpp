#include "ui/qt/TrackList.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ui {

namespace {

// The toolkit's own widget object lists the widget's children, which are the items alone.
QAccessibleInterface* ListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TrackList::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<TrackList*>(object), QAccessible::List);
    }
    return nullptr;
}

}  // namespace

TrackList::TrackList(QWidget* parent) : QWidget(parent) {
    QAccessible::installFactory(ListAccessible);
    setAccessibleDescription(
        QStringLiteral("Shift+F10 or the Menu key opens the commands of the track in focus."));
}

}  // namespace ui
