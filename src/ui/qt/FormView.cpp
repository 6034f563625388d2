#include "ui/qt/FormView.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>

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

QFont WindowFont(FontStyle style) {
    static const QString family = [] {
        const QStringList available = QFontDatabase::families();
        for (const char* candidate :
             {kFontFamily, "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"}) {
            if (available.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                return QString::fromLatin1(candidate);
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont font(family);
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
    if (m_handler) {
        const QPointF at = event->position() * kTwipsPerPixel;
        m_handler(ButtonNumber(event->button()), ShiftMask(event->modifiers()),
                  static_cast<float>(at.x()), static_cast<float>(at.y()),
                  event->globalPosition().toPoint());
    }
    event->accept();
}

FormView::FormView(frmMain& form) : m_form(form) {
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    QIcon icon(QStringLiteral(":/grvx3/icon.png"));
    icon.addFile(QStringLiteral(":/grvx3/icon-48.png"));
    setWindowIcon(icon);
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
        m_index[static_cast<std::size_t>(i)] = MakeLabel(IndexLabel(i), RowHandler(index, true));
        m_song[static_cast<std::size_t>(i)] = MakeLabel(SongLabel(i), RowHandler(index, false));
    }
    m_hint = MakeLabel(HintLabel(), {});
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

QLabel* FormView::MakeLabel(const LabelDesign& design, RowLabel::Handler handler) {
    QLabel* label =
        handler ? new RowLabel(centralWidget(), std::move(handler)) : new QLabel(centralWidget());
    label->setFont(WindowFont(design.Style));
    label->setText(ToQt(design.Caption));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->move(Pixels(design.Left), Pixels(design.Top));
    label->resize(label->sizeHint().width(), Pixels(kLabelHeightTwips));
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
        QLabel* song = m_song[i];
        song->setText(ToQt(rows[i].Caption));
        QPalette palette = song->palette();
        palette.setColor(QPalette::WindowText, FromColorRef(m_form.ForeColor(static_cast<int>(i))));
        song->setPalette(palette);
        song->resize(song->sizeHint().width(), Pixels(kLabelHeightTwips));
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
