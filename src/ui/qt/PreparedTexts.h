#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <vector>

namespace ui {

// Lays `text` out on one line in `font` and answers how wide a label must be to show it whole:
// its advance or its ink, whichever ends further right, since a last letter that leans past its
// advance would otherwise lose a column. Usable on any thread.
int LayOutText(QTextLayout& layout, const QString& text, const QFont& font);

// One label's text as the client area shows it: its font, colour and top left in pixels.
struct PlacedText {
    QString Text;
    QFont Font;
    QColor Colour;
    QPoint At;
};

// The client area's texts drawn ahead of the window, and the width each label needs.
struct PreparedTexts {
    QImage Picture;
    std::vector<int> Widths;
};

// Draws `texts`, each laid out by LayOutText in its font and cut to its label, `height`
// pixels high, on a picture of the client area's `size` and background at `pixelRatio`. It needs
// nothing of the window, so the start runs it on another core while the window is built; the
// picture is what the labels themselves draw.
PreparedTexts PrepareTexts(const std::vector<PlacedText>& texts, int height, QSize size,
                           qreal pixelRatio, QColor background);

}  // namespace ui
