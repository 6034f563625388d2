/*
 * Wraps another host::Dialogs: each call first runs the stored callback, then passes its arguments
 * on unchanged and returns the wrapped object's answer.
 */
#include "ui/RenderedDialogs.h"

#include <utility>

namespace ui {

// `dialogs` is kept by reference and must outlive this object; an empty `render` makes each call
// throw std::bad_function_call before anything opens.
RenderedDialogs::RenderedDialogs(host::Dialogs& dialogs, std::function<void()> render)
    : m_dialogs(dialogs), m_render(std::move(render)) {}

host::MsgAnswer RenderedDialogs::MsgBox(const std::string& text, host::MsgButtons buttons,
                                        const std::string& title) {
    // This must come first: the forwarded call returns only with the answer, too late to redraw.
    m_render();
    return m_dialogs.MsgBox(text, buttons, title);
}

std::string RenderedDialogs::ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                                            const std::string& InitialName,
                                            const std::string& Filter,
                                            const std::string& InitialDir,
                                            const std::string& DefaultExt) {
    m_render();
    return m_dialogs.ShowOpenDialog(DialogMode, DialogTitle, InitialName, Filter, InitialDir,
                                    DefaultExt);
}

std::string RenderedDialogs::BrowseFolder(const std::string& Prompt) {
    m_render();
    return m_dialogs.BrowseFolder(Prompt);
}

}  // namespace ui
