#include "ui/WindowDesign.h"

namespace ui {

namespace {

constexpr int kFirstRowTop = 120;
constexpr int kRowPitch = 240;

}  // namespace

LabelDesign IndexLabel(int index) {
    const int number = index + 1;
    std::string caption{static_cast<char>('0' + number / 10 % 10),
                        static_cast<char>('0' + number % 10), ' ', index == 8 ? '-' : ':'};
    return {120, kFirstRowTop + kRowPitch * index, caption, FontStyle::Bold};
}

LabelDesign SongLabel(int index) {
    return {480, kFirstRowTop + kRowPitch * index, "t" + std::to_string(index + 1),
            FontStyle::Regular};
}

LabelDesign HintLabel() {
    return {2400, 4920, "* right click track to edit", FontStyle::Italic};
}

}  // namespace ui
