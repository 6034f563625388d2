#include "ui/qt/TrackItem.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <utility>

#include "ui/qt/AccessibleFactory.h"
#include "ui/qt/TrackList.h"

namespace ui {

namespace {

// An item of the list, named and described as it was last described. Every row can take the
// focus, though only the one the list last left has a place in the Tab order.
class TrackItemAccessible : public QAccessibleWidget {
public:
    explicit TrackItemAccessible(TrackItem* item)
        : QAccessibleWidget(item, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        return state;
    }
};

}  // namespace

TrackItem::TrackItem(TrackList* list, Handler handler, KeyHandler keys)
    : FormLabel(list, std::move(handler)), m_keys(std::move(keys)) {
    QAccessible::installFactory(AccessibleFor<TrackItem, TrackItemAccessible>);
}

void TrackItem::Describe(const QString& name, const QString& state) {
    // The toolkit tells the reader of every name and description set, changed or not.
    if (name != accessibleName()) {
        setAccessibleName(name);
    }
    if (state != accessibleDescription()) {
        setAccessibleDescription(state);
    }
}

void TrackItem::ShowFocusCue(bool shown) {
    if (m_focusCue != shown) {
        m_focusCue = shown;
        update();
    }
}

void TrackItem::keyPressEvent(QKeyEvent* event) {
    if (m_keys && m_keys(*event)) {
        event->accept();
        return;
    }
    FormLabel::keyPressEvent(event);
}

void TrackItem::paintEvent(QPaintEvent* event) {
    FormLabel::paintEvent(event);
    if (!m_focusCue || !hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Styles draw the rectangle only for a focus the keyboard moved, which this one is.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace ui
