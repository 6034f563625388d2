#include "ui/qt/FormView.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <limits>
#include <utility>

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
    resize(LayOutText(m_layout, text, font()), height);
    m_drawsText = true;
}

void RowLabel::HoldText(const QString& text, QSize size) {
    WithoutTextEditor([this, &text] { setText(text); });
    m_layout.clearLayout();
    resize(size);
    m_drawsText = false;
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
    if (m_drawsText) {
        painter.setPen(palette().color(foregroundRole()));
        m_layout.draw(&painter, QPointF(0, 0));
    }
    if (m_focusCue && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Styles draw the rectangle only for a focus the keyboard moved, which this one is.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ClientArea::Await(std::function<PreparedTexts()> prepared,
                       std::function<void(const std::vector<int>&)> sized,
                       std::function<void()> stale) {
    m_prepared = std::move(prepared);
    m_sized = std::move(sized);
    m_stale = std::move(stale);
    m_picture = QImage();
    update();
}

void ClientArea::Release() {
    m_prepared = {};
    m_sized = {};
    m_stale = {};
    m_picture = QImage();
    update();
}

void ClientArea::paintEvent(QPaintEvent* /*event*/) {
    if (m_prepared) {
        // The window has been built and shown meanwhile; the texts are, by now, mostly drawn.
        PreparedTexts prepared = std::exchange(m_prepared, {})();
        m_picture = std::move(prepared.Picture);
        // The labels take their sizes once this frame is out: a label resized while it is being
        // painted would be painted again.
        QMetaObject::invokeMethod(
            this,
            [sized = std::exchange(m_sized, {}), widths = std::move(prepared.Widths)] {
                sized(widths);
            },
            Qt::QueuedConnection);
    }
    if (m_picture.isNull()) {
        return;
    }
    if (m_picture.devicePixelRatio() != devicePixelRatioF()) {
        // Scaled, the picture would blur the texts; the labels draw them for this screen.
        m_picture = QImage();
        if (m_stale) {
            QMetaObject::invokeMethod(this, std::exchange(m_stale, {}), Qt::QueuedConnection);
        }
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

std::vector<PlacedText> FormView::FirstFrameTexts(const frmMain& form, const QPalette& palette) {
    std::vector<PlacedText> texts;
    auto place = [&texts](const LabelDesign& design, const std::string& caption, QColor colour) {
        texts.push_back({ToQt(caption), WindowFont(design.Style), colour,
                         QPoint(Pixels(design.Left), Pixels(design.Top))});
    };
    const QColor text = palette.color(QPalette::WindowText);
    for (int i = 0; i < core::kSlotCount; ++i) {
        const LabelDesign number = IndexLabel(i);
        place(number, number.Caption, text);
    }
    for (int i = 0; i < core::kSlotCount; ++i) {
        place(SongLabel(i), form.Rows()[static_cast<std::size_t>(i)].Caption,
              FromColorRef(form.ForeColor(i)));
    }
    const LabelDesign hint = HintLabel();
    place(hint, hint.Caption, text);
    return texts;
}

PreparedTexts FormView::PrepareFirstFrame(const std::vector<PlacedText>& texts,
                                          const QPalette& palette, qreal pixelRatio) {
    return PrepareTexts(texts, Pixels(kLabelHeightTwips),
                        QSize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips)), pixelRatio,
                        palette.color(QPalette::Window));
}

FormView::FormView(frmMain& form, std::function<PreparedTexts()> prepared) : m_form(form) {
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(WindowIcon());
    // A fixed single border: a close box, no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The menus first: their font is the desktop's, not the labels', so they need nothing that
    // the texts drawn ahead are still preparing.
    AddMenu(kFileMenuCaption, kFileItems, [this](std::int16_t i) { m_form.mnuFile_Click(i); });
    AddMenu(kHelpMenuCaption, kHelpItems, [this](std::int16_t i) { m_form.mnuHelp_Click(i); });

    m_client = new ClientArea(this);
    m_client->setFixedSize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips));
    m_client->setFont(WindowFont(FontStyle::Regular));
    setCentralWidget(m_client);

    for (int i = 0; i < core::kSlotCount; ++i) {
        const auto index = static_cast<std::int16_t>(i);
        m_index[static_cast<std::size_t>(i)] = MakeLabel(IndexLabel(i), RowHandler(index, true));
        RowLabel* song = MakeLabel(SongLabel(i), RowHandler(index, false));
        song->SetKeyHandler([this, i](const QKeyEvent& event) { return RowKey(i, event); });
        // The list is one stop in the Tab order: the row that has it takes the focus.
        song->setFocusPolicy(i == m_focusRow ? Qt::TabFocus : Qt::NoFocus);
        m_song[static_cast<std::size_t>(i)] = song;
    }
    m_hint = MakeLabel(HintLabel(), {});
    // A file dropped on a row's label replaces that row's track.
    auto* drop = new RowDrop(this, m_form, [this] { Render(); });
    for (int i = 0; i < core::kSlotCount; ++i) {
        drop->Watch(m_index[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
        drop->Watch(m_song[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
    }

    // The menu bar lies outside the client area: the window is taller by its height.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_form.SetView(this);
    if (prepared) {
        ShowPrepared(std::move(prepared));
    } else {
        ShowFixedTexts();
        Render();
    }
}

void FormView::ShowFixedTexts() {
    for (int i = 0; i < core::kSlotCount; ++i) {
        m_index[static_cast<std::size_t>(i)]->ShowText(ToQt(IndexLabel(i).Caption),
                                                       Pixels(kLabelHeightTwips));
    }
    m_hint->ShowText(ToQt(HintLabel().Caption), Pixels(kLabelHeightTwips));
}

void FormView::ShowPrepared(std::function<PreparedTexts()> prepared) {
    // Until their sizes come with the picture, the labels hold their texts for screen readers and
    // take no room.
    const QSize none(0, Pixels(kLabelHeightTwips));
    for (int i = 0; i < core::kSlotCount; ++i) {
        m_index[static_cast<std::size_t>(i)]->HoldText(ToQt(IndexLabel(i).Caption), none);
    }
    const auto& rows = m_form.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_song[i]->HoldText(ToQt(rows[i].Caption), none);
        DescribeRow(i);
    }
    m_hint->HoldText(ToQt(HintLabel().Caption), none);
    m_prepared = true;
    m_client->Await(
        std::move(prepared), [this](const std::vector<int>& widths) { SizePrepared(widths); },
        [this] { Render(); });
}

void FormView::SizePrepared(const std::vector<int>& widths) {
    if (!m_prepared) {
        return;  // the labels have drawn their own texts since
    }
    const int height = Pixels(kLabelHeightTwips);
    std::size_t next = 0;
    for (RowLabel* number : m_index) {
        number->resize(widths.at(next++), height);
    }
    for (RowLabel* song : m_song) {
        song->resize(widths.at(next++), height);
    }
    m_hint->resize(widths.at(next), height);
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
    if (m_prepared) {
        // From the first change on, the labels draw their texts themselves.
        m_prepared = false;
        m_client->Release();
        ShowFixedTexts();
    }
    const auto& rows = m_form.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_song[i]->ShowText(ToQt(rows[i].Caption), Pixels(kLabelHeightTwips));
        DescribeRow(i);
    }
}

void FormView::DescribeRow(std::size_t i) {
    const auto& row = m_form.Rows()[i];
    RowLabel* song = m_song[i];
    // A screen reader hears the row as one item: its number and name, and its state.
    song->setAccessibleName(ToQt(RowAccessibleName(static_cast<int>(i), row.Caption)));
    song->setAccessibleDescription(
        QString::fromLatin1(RowStateText(row.State, static_cast<int>(i) == m_form.PlayingIndex())));
    QPalette palette = song->palette();
    palette.setColor(QPalette::WindowText, FromColorRef(m_form.ForeColor(static_cast<int>(i))));
    song->setPalette(palette);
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
