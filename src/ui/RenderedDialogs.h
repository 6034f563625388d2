#pragma once

#include <functional>

#include "host/Dialogs.h"
#include "ui/WrappedDialogs.h"

namespace ui {

// A window's boxes and dialogs, with the window brought up to date with the rows before each one
// opens, so that it shows them as they stand while the box covers it.
class RenderedDialogs : public WrappedDialogs {
public:
    // Each box and dialog opens through `dialogs` once `render` has drawn the window anew.
    RenderedDialogs(host::Dialogs& dialogs, std::function<void()> render);
};

}  // namespace ui
