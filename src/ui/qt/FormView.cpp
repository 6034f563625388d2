#include "ui/qt/FormView.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QtMath>
#include <algorithm>
#include <limits>

#include "grvx3-soundtrack-editor-32.xpm"
#include "grvx3-soundtrack-editor-48.xpm"
#include "ui/qt/QtText.h"
#include "ui/qt/RowDrop.h"

namespace ui {

namespace {

constexpr int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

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

}  // namespace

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

RowLabel::RowLabel(QWidget* parent, Handler handler)
    : QLabel(parent), m_handler(std::move(handler)) {}

void RowLabel::mousePressEvent(QMouseEvent* event) {
    if (!m_handler) {
        QLabel::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position() * kTwipsPerPixel;
    m_handler(ButtonNumber(event->button()), ShiftMask(event->modifiers()),
              static_cast<float>(at.x()), static_cast<float>(at.y()),
              event->globalPosition().toPoint());
    event->accept();
}

void RowLabel::ShowText(const QString& text, int height) {
    // The label keeps its text for screen readers and whoever reads it back.
    WithoutTextEditor([this, &text] { setText(text); });
    m_layout.setText(text);
    m_layout.setFont(font());
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    m_layout.endLayout();
    // As wide as the text's advance or its ink, whichever ends further right: a last letter that
    // leans past its advance would otherwise lose a column.
    int width = line.isValid() ? qCeil(line.naturalTextWidth()) : 0;
    qreal inkRight = 0;
    for (const QGlyphRun& run : m_layout.glyphRuns()) {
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
    width = std::max(width, qCeil(inkRight));
    resize(width, height);
}

void RowLabel::ShowFocusCue(bool shown) {
    if (m_focusCue != shown) {
        m_focusCue = shown;
        update();
    }
}

void RowLabel::WithoutTextEditor(const std::function<void()>& call) {
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    call();
    setFocusPolicy(policy);
}

bool RowLabel::event(QEvent* event) {
    if (event->type() == QEvent::Polish) {
        bool handled = false;
        WithoutTextEditor([this, event, &handled] { handled = QLabel::event(event); });
        return handled;
    }
    return QLabel::event(event);
}

void RowLabel::focusInEvent(QFocusEvent* event) {
    // The toolkit's label would make its text editor here, for the same rows that draw their own
    // text; the frame's handling is all a row needs.
    QFrame::focusInEvent(event);
}

void RowLabel::keyPressEvent(QKeyEvent* event) {
    if (m_keyHandler && m_keyHandler(*event)) {
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void RowLabel::paintEvent(QPaintEvent* /*event*/) {
    // The text in the label's own colour at its top left, as the label draws it, from the layout
    // made when the text was set.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    m_layout.draw(&painter, QPointF(0, 0));
    if (m_focusCue && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Styles draw the rectangle only for a focus the keyboard moved, which this one is.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

FormView::FormView(frmMain& form) : m_form(form) {
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(WindowIcon());
    // A fixed single border: a close box, no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* client = new QWidget(this);
    client->setFixedSize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips));
    client->setFont(WindowFont(FontStyle::Regular));
    setCentralWidget(client);

    for (int i = 0; i < core::kSlotCount; ++i) {
        const auto index = static_cast<std::int16_t>(i);
        const LabelDesign number = IndexLabel(i);
        m_index[static_cast<std::size_t>(i)] = MakeLabel(number, RowHandler(index, true));
        m_index[static_cast<std::size_t>(i)]->ShowText(ToQt(number.Caption),
                                                       Pixels(kLabelHeightTwips));
        RowLabel* song = MakeLabel(SongLabel(i), RowHandler(index, false));
        song->SetKeyHandler([this, i](const QKeyEvent& event) { return RowKey(i, event); });
        // The list is one stop in the Tab order: the row that has it takes the focus.
        song->setFocusPolicy(i == m_focusRow ? Qt::TabFocus : Qt::NoFocus);
        m_song[static_cast<std::size_t>(i)] = song;
    }
    const LabelDesign hint = HintLabel();
    m_hint = MakeLabel(hint, {});
    m_hint->ShowText(ToQt(hint.Caption), Pixels(kLabelHeightTwips));
    // Each name label takes its text from Render, below, once its row is named: laying out its
    // design caption, which is never shown, would only slow the start.
    // A file dropped on a row's label replaces that row's track.
    auto* drop = new RowDrop(this, m_form, [this] { Render(); });
    for (int i = 0; i < core::kSlotCount; ++i) {
        drop->Watch(m_index[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
        drop->Watch(m_song[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
    }

    AddMenu(kFileMenuCaption, kFileItems, [this](std::int16_t i) { m_form.mnuFile_Click(i); });
    AddMenu(kHelpMenuCaption, kHelpItems, [this](std::int16_t i) { m_form.mnuHelp_Click(i); });

    // The menu bar lies outside the client area: the window is taller by its height.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_form.SetView(this);
    Render();
}

RowLabel::Handler FormView::RowHandler(std::int16_t index, bool numberLabel) {
    return [this, index, numberLabel](std::int16_t button, std::int16_t shift, float x, float y,
                                      QPoint onScreen) {
        SetKeyboardInUse(false);
        // The context menu pops up where the button went down.
        m_menuPosition = onScreen;
        if (numberLabel) {
            m_form.lblIndex_MouseDown(index, button, shift, x, y);
        } else {
            m_form.lblSong_MouseDown(index, button, shift, x, y);
        }
        m_menuPosition.reset();
        Render();
    };
}

bool FormView::RowKey(int row, const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool opensMenu = (modifiers == Qt::NoModifier &&
                            (event.key() == Qt::Key_Menu || event.key() == Qt::Key_Return ||
                             event.key() == Qt::Key_Enter)) ||
                           (modifiers == Qt::ShiftModifier && event.key() == Qt::Key_F10);
    if (opensMenu) {
        SetKeyboardInUse(true);
        // The menu pops up at the row, below the start of its name.
        const RowLabel* label = m_song[static_cast<std::size_t>(row)];
        m_menuPosition = label->mapToGlobal(QPoint(0, label->height()));
        m_form.OpenRowMenu(static_cast<std::int16_t>(row));
        m_menuPosition.reset();
        Render();
        return true;
    }
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    int target = row;
    switch (event.key()) {
        case Qt::Key_Up:
            target = std::max(row - 1, 0);
            break;
        case Qt::Key_Down:
            target = std::min(row + 1, core::kSlotCount - 1);
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = core::kSlotCount - 1;
            break;
        default:
            return false;
    }
    SetKeyboardInUse(true);
    MoveFocusTo(target, Qt::OtherFocusReason);
    return true;
}

void FormView::MoveFocusTo(int row, Qt::FocusReason reason) {
    m_song[static_cast<std::size_t>(m_focusRow)]->setFocusPolicy(Qt::NoFocus);
    m_focusRow = row;
    RowLabel* label = m_song[static_cast<std::size_t>(row)];
    label->setFocusPolicy(Qt::TabFocus);
    label->setFocus(reason);
}

void FormView::SetKeyboardInUse(bool inUse) {
    m_keyboardInUse = inUse;
    for (RowLabel* song : m_song) {
        song->ShowFocusCue(inUse);
    }
}

bool FormView::focusNextPrevChild(bool next) {
    SetKeyboardInUse(true);
    MoveFocusTo(m_focusRow, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

RowLabel* FormView::MakeLabel(const LabelDesign& design, RowLabel::Handler handler) {
    auto* label = new RowLabel(centralWidget(), std::move(handler));
    label->setFont(WindowFont(design.Style));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->move(Pixels(design.Left), Pixels(design.Top));
    return label;
}

QMenu* FormView::AddMenu(const char* caption, const std::array<const char*, 3>& items,
                         const std::function<void(std::int16_t)>& onClick) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::string(items[i]) == kSeparatorCaption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(items[i]));
        const auto index = static_cast<std::int16_t>(i);
        connect(action, &QAction::triggered, this, [this, onClick, index] {
            onClick(index);
            Render();
        });
    }
    return menu;
}

void FormView::Render() {
    const auto& rows = m_form.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RowLabel* song = m_song[i];
        song->ShowText(ToQt(rows[i].Caption), Pixels(kLabelHeightTwips));
        // A screen reader hears the row as one item: its number and name, and its state.
        song->setAccessibleName(ToQt(RowAccessibleName(static_cast<int>(i), rows[i].Caption)));
        song->setAccessibleDescription(QString::fromLatin1(
            RowStateText(rows[i].State, static_cast<int>(i) == m_form.PlayingIndex())));
        QPalette palette = song->palette();
        palette.setColor(QPalette::WindowText, FromColorRef(m_form.ForeColor(static_cast<int>(i))));
        song->setPalette(palette);
    }
}

int FormView::PopupContextMenu() {
    Render();
    QMenu menu(this);
    const auto& items = m_form.ContextMenu();
    std::array<QAction*, kContextItemCount> actions{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Caption == kSeparatorCaption) {
            actions[i] = menu.addSeparator();
            continue;
        }
        actions[i] = menu.addAction(ToQt(items[i].Caption));
        actions[i]->setEnabled(items[i].Enabled);
    }
    QAction* chosen = menu.exec(m_menuPosition.value_or(QCursor::pos()));
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (chosen != nullptr && chosen == actions[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void FormView::Unload() {
    close();
}

void FormView::closeEvent(QCloseEvent* event) {
    m_form.Form_Unload();
    event->accept();
}

}  // namespace ui
