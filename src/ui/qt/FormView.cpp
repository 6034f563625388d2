#include "ui/qt/FormView.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>
#include <string>

#include "ui/qt/MusicFolderWatch.h"
#include "ui/qt/QtText.h"
#include "ui/qt/RowDrop.h"
#include "ui/qt/WindowLook.h"

namespace ui {

namespace {

constexpr int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

// Puts `label` at its design's place, in its font, with `origin` the top left of the label's
// parent in the client area.
void Place(FormLabel& label, const LabelDesign& design, QPoint origin = {}) {
    label.setFont(WindowFont(design.Style));
    label.setGeometry(Pixels(design.Left) - origin.x(), Pixels(design.Top) - origin.y(), 0,
                      Pixels(kLabelHeightTwips));
}

}  // namespace

FormView::FormView(frmMain& form) : m_form(form) {
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(WindowIcon());
    // A fixed single border: a close box, no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    AddMenu(kFileMenuCaption, kFileItems, [this](std::int16_t i) { m_form.mnuFile_Click(i); });
    AddMenu(kHelpMenuCaption, kHelpItems, [this](std::int16_t i) { m_form.mnuHelp_Click(i); });

    m_client = new QWidget(this);
    m_client->setFixedSize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips));
    setCentralWidget(m_client);

    for (int i = 0; i < core::kSlotCount; ++i) {
        const LabelDesign number = IndexLabel(i);
        FormLabel* label = new FormLabel(m_client, RowHandler(static_cast<std::int16_t>(i), true));
        Place(*label, number);
        label->SetText(ToQt(number.Caption));
        m_index[static_cast<std::size_t>(i)] = label;
    }
    // The list spans the rows' names, from the first name's top left to the client area's right
    // edge and the last name's foot; made after the numbers, it lies above them, as each name lies
    // above its number.
    const LabelDesign first = SongLabel(0);
    const QPoint origin(Pixels(first.Left), Pixels(first.Top));
    m_list = new TrackList(m_client);
    m_list->setGeometry(
        origin.x(), origin.y(), Pixels(kClientWidthTwips) - origin.x(),
        Pixels(SongLabel(core::kSlotCount - 1).Top + kLabelHeightTwips) - origin.y());
    for (int i = 0; i < core::kSlotCount; ++i) {
        auto* song = new TrackItem(m_list, RowHandler(static_cast<std::int16_t>(i), false),
                                   [this, i](const QKeyEvent& event) { return RowKey(i, event); });
        // Each name takes its text from Render, below, once its row is named: laying out its
        // design caption, which is never shown, would only slow the start.
        Place(*song, SongLabel(i), origin);
        // The list is one stop in the Tab order: the row that has it takes the focus.
        song->setFocusPolicy(i == m_focusRow ? Qt::TabFocus : Qt::NoFocus);
        m_song[static_cast<std::size_t>(i)] = song;
    }
    const LabelDesign hint = HintLabel();
    m_hint = new FormLabel(m_client, {});
    Place(*m_hint, hint);
    m_hint->SetText(ToQt(hint.Caption));

    // A file dropped on a row's label replaces that row's track.
    auto* drop = new RowDrop(this, m_form, [this] { Render(); });
    for (int i = 0; i < core::kSlotCount; ++i) {
        drop->Watch(m_index[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
        drop->Watch(m_song[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
    }
    drop->WatchWindow(this);

    // The menu bar lies outside the client area: the window is taller by its height.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_form.SetView(this);
    m_form.SetFolderWatch(new MusicFolderWatch(this, [this] {
        m_form.MusicFolderChanged();
        Render();
    }));
    Render();
}

FormView::~FormView() {
    // The watch goes with the window; the form outlives both.
    m_form.SetFolderWatch(nullptr);
}

FormLabel::Handler FormView::RowHandler(std::int16_t index, bool numberLabel) {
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
        const TrackItem* song = m_song[static_cast<std::size_t>(row)];
        m_menuPosition = song->mapToGlobal(QPoint(0, song->height()));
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
    TrackItem* song = m_song[static_cast<std::size_t>(row)];
    song->setFocusPolicy(Qt::TabFocus);
    song->setFocus(reason);
}

void FormView::SetKeyboardInUse(bool inUse) {
    m_keyboardInUse = inUse;
    for (TrackItem* song : m_song) {
        song->ShowFocusCue(inUse);
    }
}

bool FormView::focusNextPrevChild(bool next) {
    SetKeyboardInUse(true);
    MoveFocusTo(m_focusRow, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
        const int index = static_cast<int>(i);
        TrackItem* song = m_song[i];
        // A screen reader hears the row as one item: its number and name, and its state.
        song->Describe(
            ToQt(RowAccessibleName(index, rows[i].Caption)),
            QString::fromLatin1(RowStateText(rows[i].State, index == m_form.PlayingIndex())));
        song->SetText(ToQt(rows[i].Caption));
        song->SetColour(FromColorRef(m_form.ForeColor(index)));
    }
}

int FormView::PopupContextMenu() {
    Render();
    QMenu menu(this);
    const auto& items = m_form.ContextMenu();
    std::array<QAction*, kContextItemCount> actions{};
    QAction* firstEnabled = nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Caption == kSeparatorCaption) {
            actions[i] = menu.addSeparator();
            continue;
        }
        actions[i] = menu.addAction(ToQt(items[i].Caption));
        actions[i]->setEnabled(items[i].Enabled);
        if (firstEnabled == nullptr && items[i].Enabled) {
            firstEnabled = actions[i];
        }
    }
    if (m_keyboardInUse && firstEnabled != nullptr) {
        // Opened from the keyboard, the menu starts on its first item that can be chosen, so that
        // a screen reader names it at once; a menu the mouse opened shows no item taken until the
        // mouse is over one. The item is taken once the menu has the keyboard's focus: the window
        // tells readers of that move, and a reader would follow the item with the window's name.
        connect(qApp, &QGuiApplication::focusWindowChanged, &menu,
                [&menu, firstEnabled](QWindow* focused) {
                    if (focused != nullptr && focused == menu.windowHandle()) {
                        menu.setActiveAction(firstEnabled);
                    }
                });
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
