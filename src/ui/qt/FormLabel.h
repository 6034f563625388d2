#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <cstdint>
#include <functional>

class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace ui {

// One of the window's labels: a plain widget that draws one line of text as the toolkit's label
// draws plain text, in the widget's font and its palette's text colour from its top left. The
// text is laid out once, when it is set, and that one layout gives the label its width and serves
// every painting until the next text. A screen reader hears the label as a static text.
class FormLabel : public QWidget {
    Q_OBJECT

public:
    // Reports a mouse button going down, numbered as the window's events number them (1 left,
    // 2 right, 4 middle), with the modifier keys, the position in twips, and the position on the
    // screen, where a context menu pops up.
    using Handler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y,
                                       QPoint onScreen)>;

    // A label without a handler leaves its presses to the widget below it.
    FormLabel(QWidget* parent, Handler handler);

    // Shows `text`, the label as wide as the text needs and as high as it is.
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    // Draws the text in `colour` from now on.
    void SetColour(QColor colour);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayOut();

    Handler m_handler;
    QString m_text;
    QTextLayout m_layout;
};

}  // namespace ui
