/*
 * Paints one-line texts into a single picture ahead of time and records each one's width.
 * PrepareTexts has LayOutText shape a text, then draws that same layout, so width, clip and pixels
 * agree. Widths keep the order of the texts.
 */
#include "ui/qt/PreparedTexts.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QtMath>
#include <algorithm>

namespace ui {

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
                // The box is relative to the glyph's own position. An advance of 40.2 with ink
                // ending at 42.3 gives max(41, 43) = 43.
                inkRight = std::max(inkRight, positions[g].x() + box.right());
            }
        }
    }
    return std::max(width, qCeil(inkRight));
}

PreparedTexts PrepareTexts(const std::vector<PlacedText>& texts, int height, QSize size,
                           qreal pixelRatio, QColor background) {
    PreparedTexts prepared;
    // The window system's own picture of an opaque window is of this format, so the text is
    // blended onto the background exactly as it is when a label draws it there.
    prepared.Picture = QImage((QSizeF(size) * pixelRatio).toSize(), QImage::Format_RGB32);
    // Set before the painter opens, so it draws in logical coordinates.
    prepared.Picture.setDevicePixelRatio(pixelRatio);
    prepared.Picture.fill(background);
    QPainter painter(&prepared.Picture);
    prepared.Widths.reserve(texts.size());
    for (const PlacedText& placed : texts) {
        QTextLayout layout;
        const int width = LayOutText(layout, placed.Text, placed.Font);
        prepared.Widths.push_back(width);
        // Replaces the previous text's clip; ink outside this box is cut, as at a label's edges.
        painter.setClipRect(QRect(placed.At, QSize(width, height)));
        painter.setPen(placed.Colour);
        layout.draw(&painter, QPointF(placed.At));
    }
    return prepared;
}

}  // namespace ui
