#include "ui/qt/TrackList.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/qt/AccessibleFactory.h"

namespace ui {

namespace {

// The toolkit's own object of a widget lists the widget's children, which are the items alone.
class TrackListAccessible : public QAccessibleWidget {
public:
    explicit TrackListAccessible(TrackList* list) : QAccessibleWidget(list, QAccessible::List) {}
};

}  // namespace

TrackList::TrackList(QWidget* parent) : QWidget(parent) {
    QAccessible::installFactory(AccessibleFor<TrackList, TrackListAccessible>);
    setAccessibleDescription(
        QStringLiteral("Shift+F10 or the Menu key opens the commands of the track in focus."));
}

}  // namespace ui
