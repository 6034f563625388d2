#pragma once

#include <QWidget>

namespace ui {

// The rows' name labels as one list to a screen reader: its items are the TrackItems made on it,
// in the order they were made, and its description tells a keyboard user how to reach a track's
// commands. It draws nothing of its own.
class TrackList : public QWidget {
    Q_OBJECT

public:
    explicit TrackList(QWidget* parent);
};

}  // namespace ui
