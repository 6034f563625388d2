#include "ui/qt/FormLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGlyphRun>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "ui/WindowDesign.h"
#include "ui/qt/AccessibleFactory.h"

namespace ui {

namespace {

std::int16_t ButtonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
    std::int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= 4;
    }
    return mask;
}

// Lays `text` out on one line in `font` and answers how wide a label must be to show it whole:
// its advance or its ink, whichever ends further right, since a last letter that leans past its
// advance would otherwise lose a column.
int LayOutText(QTextLayout& layout, const QString& text, const QFont& font) {
    layout.setText(text);
    layout.setFont(font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    int width = line.isValid() ? qCeil(line.naturalTextWidth()) : 0;
    qreal inkRight = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            const QRectF box = face.boundingRect(glyphs[g]);
            if (!box.isEmpty()) {
                inkRight = std::max(inkRight, positions[g].x() + box.right());
            }
        }
    }
    return std::max(width, qCeil(inkRight));
}

// A label as a screen reader hears it: a static text, read only, named by its text unless it was
// given a name of its own.
class FormLabelAccessible : public QAccessibleWidget {
public:
    explicit FormLabelAccessible(FormLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) {
            return static_cast<const FormLabel*>(widget())->Text();
        }
        return own;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
};

}  // namespace

FormLabel::FormLabel(QWidget* parent, Handler handler)
    : QWidget(parent), m_handler(std::move(handler)) {
    QAccessible::installFactory(AccessibleFor<FormLabel, FormLabelAccessible>);
}

void FormLabel::SetText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    LayOut();
    // A reader that keeps the label hears its new text; a label named otherwise keeps its name.
    if (accessibleName().isEmpty()) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

void FormLabel::SetColour(QColor colour) {
    if (palette().color(QPalette::WindowText) == colour) {
        return;
    }
    QPalette coloured = palette();
    coloured.setColor(QPalette::WindowText, colour);
    setPalette(coloured);
}

void FormLabel::LayOut() {
    resize(LayOutText(m_layout, m_text, font()), height());
    update();
}

void FormLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        LayOut();
    }
    QWidget::changeEvent(event);
}

void FormLabel::mousePressEvent(QMouseEvent* event) {
    if (!m_handler) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position() * kTwipsPerPixel;
    m_handler(ButtonNumber(event->button()), ShiftMask(event->modifiers()),
              static_cast<float>(at.x()), static_cast<float>(at.y()),
              event->globalPosition().toPoint());
    event->accept();
}

void FormLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    m_layout.draw(&painter, QPointF(0, 0));
}

}  // namespace ui
