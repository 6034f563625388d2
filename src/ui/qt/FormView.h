#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <array>
#include <functional>
#include <optional>

#include "core/Catalogue.h"
#include "ui/WindowDesign.h"
#include "ui/frmMain.h"

class QCloseEvent;
class QMenu;
class QMouseEvent;

namespace ui {

// A label that reports a mouse button going down, with the button numbered as the window's
// events number them (1 left, 2 right, 4 middle), the position in twips, and the position on the
// screen, where a context menu pops up.
class RowLabel : public QLabel {
public:
    using Handler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y,
                                       QPoint onScreen)>;
    RowLabel(QWidget* parent, Handler handler);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Handler m_handler;
};

// The Qt window of frmMain: it renders the rows and menus and forwards every event.
class FormView : public QMainWindow, public WindowView {
public:
    explicit FormView(frmMain& form);

    // Brings every label up to date with the rows.
    void Render();

    int PopupContextMenu() override;
    void Unload() override;

    // For the window's tests: the labels and the menus.
    QLabel* IndexLabelAt(int index) const { return m_index[static_cast<std::size_t>(index)]; }
    QLabel* SongLabelAt(int index) const { return m_song[static_cast<std::size_t>(index)]; }
    QLabel* Hint() const { return m_hint; }
    QWidget* Client() const { return centralWidget(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* MakeLabel(const LabelDesign& design, RowLabel::Handler handler);
    // The handler of row `index`'s number label or name label: frmMain's mouse-down handler of
    // that label, then the rows redrawn.
    RowLabel::Handler RowHandler(std::int16_t index, bool numberLabel);
    QMenu* AddMenu(const char* caption, const std::array<const char*, 3>& items,
                   const std::function<void(std::int16_t)>& onClick);

    frmMain& m_form;
    std::array<QLabel*, core::kSlotCount> m_index{};
    std::array<QLabel*, core::kSlotCount> m_song{};
    QLabel* m_hint = nullptr;
    std::optional<QPoint> m_menuPosition;  // the press that opens the next context menu
};

// The font of the window's labels: MS Sans Serif 8.25 pt where the system has it, else a sans
// of the same size.
QFont WindowFont(FontStyle style);

// A COLORREF (0x00BBGGRR) as the toolkit's colour.
QColor FromColorRef(std::uint32_t colorRef);

}  // namespace ui
