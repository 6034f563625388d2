#include "ui/WindowDesign.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

constexpr int kFirstRowTop = 120;
constexpr int kRowPitch = 240;

}  // namespace

// The widths of the 13-pixel face, the one the design's 8.25 pt gives at 96 dots per inch.
const std::array<int, kDesignCharacterCount> kDesignFontWidths = {
    3, 3, 5, 7, 6, 8, 6,  2, 3, 3,  4, 6, 3, 3, 3, 5,  // blank ! " # $ % & ' ( ) * + , - . /
    6, 6, 6, 6, 6, 6, 6,  6, 6, 6,                     // 0 to 9
    3, 3, 6, 6, 6, 6, 11,                              // : ; < = > ? @
    7, 7, 7, 8, 7, 6, 8,  8, 3, 5,  7, 6, 9,           // A to M
    8, 8, 7, 8, 8, 7, 7,  8, 7, 11, 7, 7, 7,           // N to Z
    3, 5, 3, 6, 6, 3,                                  // [ \ ] ^ _ `
    6, 6, 6, 6, 6, 3, 6,  6, 2, 2,  6, 2, 8,           // a to m
    6, 6, 6, 6, 3, 5, 3,  6, 6, 8,  5, 5, 5,           // n to z
    4, 2, 4, 7,                                        // { | } ~
};

int DesignTextWidth(const std::string& text, FontStyle style) {
    const int widest = *std::max_element(kDesignFontWidths.begin(), kDesignFontWidths.end());
    int width = 0;
    for (const char c : text) {
        // A byte below the blank wraps round past the table's end.
        const std::size_t at = static_cast<unsigned char>(c) - std::size_t{kFirstDesignCharacter};
        width += at < kDesignCharacterCount ? kDesignFontWidths[at] : widest;
        if (style == FontStyle::Bold) {
            ++width;
        }
    }
    return width;
}

int WidthDistance(const std::array<int, kDesignCharacterCount>& widths) {
    int distance = 0;
    for (std::size_t i = 0; i < kDesignCharacterCount; ++i) {
        distance += std::abs(widths[i] - kDesignFontWidths[i]);
    }
    return distance;
}

std::string RowAccessibleName(int index, const std::string& caption) {
    // The number label's caption without its " :" or " -".
    return IndexLabel(index).Caption.substr(0, 2) + ", " + caption;
}

const char* RowStateText(core::SlotState state, bool playing) {
    if (playing) {
        return "playing";
    }
    return state == core::SlotState::Stock ? "stock" : "replaced";
}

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
