#include "ui/qt/WindowLook.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <limits>

#include "grvx3-soundtrack-editor-32.xpm"
#include "grvx3-soundtrack-editor-48.xpm"

namespace ui {

const QString& WindowFamily() {
    static const QString family = [] {
        // One listing of the installed families answers for every candidate: asking for each by
        // name has the font configuration resolve it as an alias first, which costs the start
        // about a fifth of a millisecond for every candidate that is not installed.
        const QStringList installed = QFontDatabase::families();
        QStringList outlines;
        for (const char* candidate : kFontCandidates) {
            const QString name = QString::fromLatin1(candidate);
            // A face of fixed sizes is drawn neither bold nor italic, which the number labels and
            // the hint are: only outline families can stand in.
            if (installed.contains(name, Qt::CaseInsensitive) &&
                QFontDatabase::isSmoothlyScalable(name)) {
                outlines.append(name);
            }
        }
        if (outlines.isEmpty()) {
            return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        }
        // A lone candidate is the nearest without measuring it, which would load the metrics of
        // every character before the first text.
        QString nearest = outlines.front();
        if (outlines.size() > 1) {
            int nearestDistance = std::numeric_limits<int>::max();
            for (const QString& name : outlines) {
                QFont font(name);
                font.setPointSizeF(kFontPoints);
                const QFontMetrics metrics(font);
                std::array<int, kDesignCharacterCount> widths{};
                for (std::size_t i = 0; i < widths.size(); ++i) {
                    widths[i] = metrics.horizontalAdvance(
                        QChar(static_cast<char16_t>(kFirstDesignCharacter + static_cast<int>(i))));
                }
                const int distance = WidthDistance(widths);
                if (distance < nearestDistance) {
                    nearest = name;
                    nearestDistance = distance;
                }
            }
        }
        return nearest;
    }();
    return family;
}

QIcon WindowIcon() {
    // The images are compiled in as pixmaps, which the toolkit reads from the arrays themselves:
    // a PNG would have it look through its image-format plugins before the first frame.
    QIcon icon{QPixmap(grvx3_icon_32)};
    icon.addPixmap(QPixmap(grvx3_icon_48));
    return icon;
}

QFont WindowFont(FontStyle style) {
    QFont font(WindowFamily());
    font.setPointSizeF(kFontPoints);
    font.setBold(style == FontStyle::Bold);
    font.setItalic(style == FontStyle::Italic);
    return font;
}

QColor FromColorRef(std::uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

}  // namespace ui
