#pragma once

namespace ui {

// What the window's logic asks of the toolkit window that renders it.
class WindowView {
public:
    virtual ~WindowView() = default;
    // Pops the context menu up at the mouse, modally, with the items as they stand; answers the
    // chosen item's index, or -1 when the menu was dismissed.
    virtual int PopupContextMenu() = 0;
    // Unloads the window: it closes, and its close runs Form_Unload.
    virtual void Unload() = 0;
};

}  // namespace ui
