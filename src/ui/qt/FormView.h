#pragma once

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QPoint>
#include <QTextLayout>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/Catalogue.h"
#include "ui/WindowDesign.h"
#include "ui/frmMain.h"
#include "ui/qt/PreparedTexts.h"

class QCloseEvent;
class QFocusEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;

namespace ui {

// A label that reports a mouse button going down, with the button numbered as the window's
// events number them (1 left, 2 right, 4 middle), the position in twips, and the position on the
// screen, where a context menu pops up. A row's name label also takes the keyboard's focus: it
// hands its keys to a key handler and draws a focus rectangle while the keyboard is in use.
class RowLabel : public QLabel {
public:
    using Handler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y,
                                       QPoint onScreen)>;
    // Answers whether it took the key.
    using KeyHandler = std::function<bool(const QKeyEvent& event)>;
    RowLabel(QWidget* parent, Handler handler);

    // Shows `text` and sizes the label to it, `height` pixels high. The text is laid out once,
    // here, and that layout serves for its width and for every painting until the next text.
    void ShowText(const QString& text, int height);
    // Holds `text` for screen readers, `size` large, while something else draws it.
    void HoldText(const QString& text, QSize size);

    void SetKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    // Whether the focus rectangle shows while the label has the focus.
    void ShowFocusCue(bool shown);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The toolkit's label builds a rich-text editor, with its document laid out, for a label that
    // can take the focus, as the focused row can; a row draws its own layout and never uses one.
    // Its text is set, and it is made ready to show, while it takes no focus.
    void WithoutTextEditor(const std::function<void()>& call);

    Handler m_handler;
    KeyHandler m_keyHandler;
    QTextLayout m_layout;
    bool m_drawsText = false;
    bool m_focusCue = false;
};

// The window's client area: the background of the labels and, until the first change, the
// picture of their texts that the start draws ahead of the window on another core.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    // Shows the texts that `prepared` answers from the first paint on, and hands their widths to
    // `sized`, later. A picture drawn for another pixel ratio than the screen's is not shown:
    // `stale` is called, later, to hand its texts to the labels.
    void Await(std::function<PreparedTexts()> prepared,
               std::function<void(const std::vector<int>&)> sized, std::function<void()> stale);
    // Leaves the texts to the labels from now on.
    void Release();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<PreparedTexts()> m_prepared;
    std::function<void(const std::vector<int>&)> m_sized;
    std::function<void()> m_stale;
    QImage m_picture;
};

// The Qt window of frmMain: it renders the rows and menus and forwards every event.
class FormView : public QMainWindow, public WindowView {
public:
    // The labels lay out and draw their own texts; or, with `prepared`, the first paint asks it
    // for the texts drawn ahead (by PrepareFirstFrame over FirstFrameTexts) and shows them, and
    // the labels take over at the first change.
    explicit FormView(frmMain& form, std::function<PreparedTexts()> prepared = {});

    // The texts of the window's first frame for the loaded `form`, in the colours of `palette`.
    static std::vector<PlacedText> FirstFrameTexts(const frmMain& form, const QPalette& palette);
    // Draws `texts` as the client area shows them, on the window background of `palette`; usable
    // on any thread.
    static PreparedTexts PrepareFirstFrame(const std::vector<PlacedText>& texts,
                                           const QPalette& palette, qreal pixelRatio);

    // Brings every label up to date with the rows.
    void Render();

    int PopupContextMenu() override;
    void Unload() override;

    // For the window's tests: the labels and the menus.
    QLabel* IndexLabelAt(int index) const { return m_index[static_cast<std::size_t>(index)]; }
    QLabel* SongLabelAt(int index) const { return m_song[static_cast<std::size_t>(index)]; }
    QLabel* Hint() const { return m_hint; }
    QWidget* Client() const { return m_client; }
    // The row whose name label holds the list's one place in the Tab order.
    int FocusRow() const { return m_focusRow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab lead into the list of rows, to the row that last had the focus: the list
    // is one stop, and the arrows move within it.
    bool focusNextPrevChild(bool next) override;

private:
    RowLabel* MakeLabel(const LabelDesign& design, RowLabel::Handler handler);
    // The number labels' and the hint's texts, laid out and drawn by the labels.
    void ShowFixedTexts();
    void ShowPrepared(std::function<PreparedTexts()> prepared);
    void SizePrepared(const std::vector<int>& widths);
    // Row `i`'s accessible name and state, and its colour.
    void DescribeRow(std::size_t i);
    // The handler of row `index`'s number label or name label: frmMain's mouse-down handler of
    // that label, then the rows redrawn.
    RowLabel::Handler RowHandler(std::int16_t index, bool numberLabel);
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
    ClientArea* m_client = nullptr;
    bool m_prepared = false;  // the client area's picture shows the texts
    std::array<RowLabel*, core::kSlotCount> m_index{};
    std::array<RowLabel*, core::kSlotCount> m_song{};
    RowLabel* m_hint = nullptr;
    std::optional<QPoint> m_menuPosition;  // the press that opens the next context menu
    int m_focusRow = 0;
    bool m_keyboardInUse = false;
};

// The family of the window's labels, chosen once: of the installed outline families among
// kFontCandidates, the one whose widths at 8.25 pt lie nearest the design font's; the system's
// sans when none of them is installed.
const QString& WindowFamily();

// The font of the window's labels: WindowFamily() at 8.25 pt in `style`.
QFont WindowFont(FontStyle style);

// The window's icon: 32 x 32, with a 48 x 48 form for larger displays.
QIcon WindowIcon();

// A COLORREF (0x00BBGGRR) as the toolkit's colour.
QColor FromColorRef(std::uint32_t colorRef);

}  // namespace ui
