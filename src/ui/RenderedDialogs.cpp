/*
 * Gives WrappedDialogs a wrapper that renders, then opens; if `render` throws, nothing opens.
 */
#include "ui/RenderedDialogs.h"

#include <utility>

namespace ui {

RenderedDialogs::RenderedDialogs(host::Dialogs& dialogs, std::function<void()> render)
    : WrappedDialogs(dialogs, [render = std::move(render)](const std::function<void()>& open) {
          render();
          open();
      }) {}

}  // namespace ui
