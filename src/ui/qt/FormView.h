#pragma once

#include <QMainWindow>
#include <QPoint>
#include <array>
#include <functional>
#include <optional>

#include "core/Catalogue.h"
#include "ui/WindowDesign.h"
#include "ui/frmMain.h"
#include "ui/qt/FormLabel.h"
#include "ui/qt/TrackItem.h"
#include "ui/qt/TrackList.h"

class QCloseEvent;
class QKeyEvent;
class QMenu;

namespace ui {

// The Qt window of frmMain: it renders the rows and menus and forwards every event. It watches
// the game's music folder for the form, and draws the rows again after each change.
class FormView : public QMainWindow, public WindowView {
public:
    explicit FormView(frmMain& form);
    ~FormView() override;
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    // Brings every row up to date with the form.
    void Render();

    int PopupContextMenu() override;
    void Unload() override;

    // For the window's tests: the labels, the list of the rows' names and the menus.
    FormLabel* IndexLabelAt(int index) const { return m_index[static_cast<std::size_t>(index)]; }
    TrackItem* SongLabelAt(int index) const { return m_song[static_cast<std::size_t>(index)]; }
    FormLabel* Hint() const { return m_hint; }
    QWidget* Client() const { return m_client; }
    TrackList* List() const { return m_list; }
    // The row whose name label holds the list's one place in the Tab order.
    int FocusRow() const { return m_focusRow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab lead into the list of rows, to the row that last had the focus: the list
    // is one stop, and the arrows move within it.
    bool focusNextPrevChild(bool next) override;

private:
    // The handler of row `index`'s number label or name label: frmMain's mouse-down handler of
    // that label, then the rows redrawn.
    FormLabel::Handler RowHandler(std::int16_t index, bool numberLabel);
    // The keys of the focused row: Up, Down, Home and End move between the rows; the Menu key,
    // Shift+F10 and Enter open the row's context menu.
    bool RowKey(int row, const QKeyEvent& event);
    void MoveFocusTo(int row, Qt::FocusReason reason);
    // The focus rectangle shows from the first key on and hides at a mouse press, so a mouse user
    // sees the window as before.
    void SetKeyboardInUse(bool inUse);
    QMenu* AddMenu(const char* caption, const std::array<const char*, 3>& items,
                   const std::function<void(std::int16_t)>& onClick);

    frmMain& m_form;
    QWidget* m_client = nullptr;
    TrackList* m_list = nullptr;
    std::array<FormLabel*, core::kSlotCount> m_index{};
    std::array<TrackItem*, core::kSlotCount> m_song{};
    FormLabel* m_hint = nullptr;
    std::optional<QPoint> m_menuPosition;  // the press that opens the next context menu
    int m_focusRow = 0;
    bool m_keyboardInUse = false;
};

}  // namespace ui
