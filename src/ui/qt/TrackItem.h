#pragma once

#include <QString>
#include <functional>

#include "ui/qt/FormLabel.h"

class QKeyEvent;
class QPaintEvent;

namespace ui {

class TrackList;

// A row as the keyboard and a screen reader know it: the row's name label, which takes the
// keyboard's focus for its row and is heard as an item of the track list, by the name and the
// state it is described with. Its place in the list is the order in which the items were made.
class TrackItem : public FormLabel {
    Q_OBJECT

public:
    // Answers whether it took the key.
    using KeyHandler = std::function<bool(const QKeyEvent& event)>;

    TrackItem(TrackList* list, Handler handler, KeyHandler keys);

    // What a screen reader hears of the row: `name`, and `state` after it. A reader is told of
    // each when it changes, and only then.
    void Describe(const QString& name, const QString& state);
    // Whether the focus rectangle shows while the item has the focus.
    void ShowFocusCue(bool shown);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KeyHandler m_keys;
    bool m_focusCue = false;
};

}  // namespace ui
