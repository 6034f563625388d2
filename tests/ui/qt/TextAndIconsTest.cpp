// The labels' own drawing of their text, the window icon compiled in, and the style that reads
// the menu bar's overflow icon only when it is drawn: each against what the toolkit itself makes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>
#include <memory>
#include <string>

#include "ui/qt/DeferredIcons.h"
#include "ui/qt/FormLabel.h"
#include "ui/qt/WindowLook.h"

namespace {

QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

struct TextCase {
    const char* Name;
    const char* Text;  // UTF-8
    ui::FontStyle Style;
};

class FormLabelTest : public ::testing::TestWithParam<TextCase> {};

// A label lays its text out once and draws that layout itself; what it draws, and how wide it is,
// must stay what the toolkit's own label draws, in the window's font and colour, also once the
// font it inherits changes after the text was set.
TEST_P(FormLabelTest, DrawsItsTextAsTheToolkitsLabelDoes) {
    const TextCase& c = GetParam();
    const QString text = QString::fromUtf8(c.Text);
    QWidget parent;
    parent.setFont(ui::WindowFont(c.Style));
    QPalette palette = parent.palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    parent.setPalette(palette);

    // A text set before replaces nothing of the one shown.
    ui::FormLabel row(&parent, {});
    row.resize(0, 13);
    row.SetText(QStringLiteral("t1 placeholder that is longer"));
    row.SetText(text);
    QLabel plain(text, &parent);
    plain.setTextFormat(Qt::PlainText);
    plain.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    plain.setMargin(0);

    auto drawsAsTheLabel = [&](const char* when) {
        SCOPED_TRACE(when);
        plain.resize(row.size());
        EXPECT_EQ(row.Text(), text);
        EXPECT_EQ(row.height(), 13);
        EXPECT_GE(row.width(), QFontMetrics(row.font()).horizontalAdvance(text));
        EXPECT_EQ(Picture(row), Picture(plain));
    };
    drawsAsTheLabel("as set");
    QFont larger = parent.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    parent.setFont(larger);
    drawsAsTheLabel("in a larger font");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FormLabelTest,
    ::testing::Values(TextCase{"Name", "Marrow Static - Low Orbit Lullaby", ui::FontStyle::Regular},
                      TextCase{"Accented", "Caf\xC3\xA9 Trio - Tagged Song 13",
                               ui::FontStyle::Regular},
                      TextCase{"Number", "09 -", ui::FontStyle::Bold},
                      TextCase{"Hint", "* right click track to edit", ui::FontStyle::Italic},
                      TextCase{"Empty", "", ui::FontStyle::Regular}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.Name); });

// The window's icon is compiled in from pixmaps that the icon script writes beside the PNGs the
// desktop gets: both must show the same picture.
TEST(WindowIconTest, TheCompiledInIconIsTheShippedPicture) {
    for (int size : {32, 48}) {
        SCOPED_TRACE(size);
        const QString shipped =
            QStringLiteral(GRVX3_ICON_FOLDER "/grvx3-soundtrack-editor-%1.png").arg(size);
        const QImage expected = QImage(shipped).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull()) << shipped.toStdString();
        const QImage compiled = ui::WindowIcon()
                                    .pixmap(QSize(size, size))
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(compiled, expected);
    }
}

// The overflow button's icon, drawn late, is the base style's own, arrow direction included;
// every other standard icon comes from the base style as it is.
TEST(DeferredIconStyleTest, TheOverflowIconIsTheBaseStylesWhenDrawn) {
    const QString key = QApplication::style()->name();
    ui::DeferredIconStyle style(key);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(key));
    ASSERT_NE(base, nullptr);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (QStyle::StandardPixmap which :
             {QStyle::SP_ToolBarHorizontalExtensionButton,
              QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
            SCOPED_TRACE(std::to_string(which) + (direction == Qt::RightToLeft ? " rtl" : ""));
            QStyleOption option;
            option.direction = direction;
            const QIcon late = style.standardIcon(which, &option);
            const QIcon own = base->standardIcon(which, &option);
            ASSERT_FALSE(late.isNull());
            // A copy of the icon, as a button keeps it, draws the same.
            const QIcon copy = late;
            EXPECT_EQ(copy.pixmap(16).toImage(), own.pixmap(16).toImage());
            EXPECT_EQ(late.availableSizes(), own.availableSizes());
        }
    }
}

}  // namespace
