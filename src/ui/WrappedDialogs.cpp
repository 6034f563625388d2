/*
 * Runs each box as a closure inside the wrap, which returns nothing, so the answer comes back
 * through a local captured by reference; the wrap must run the closure before it returns.
 */
#include "ui/WrappedDialogs.h"

#include <utility>

namespace ui {

// `dialogs` is kept by reference and must outlive this object.
WrappedDialogs::WrappedDialogs(host::Dialogs& dialogs, Wrap wrap)
    : m_dialogs(dialogs), m_wrap(std::move(wrap)) {}

host::MsgAnswer WrappedDialogs::MsgBox(const std::string& text, host::MsgButtons buttons,
                                       const std::string& title) {
    // Value-initialized, so the answer is not indeterminate if the wrap never runs the closure.
    host::MsgAnswer answer{};
    m_wrap([&] { answer = m_dialogs.MsgBox(text, buttons, title); });
    return answer;
}

std::string WrappedDialogs::ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                                           const std::string& InitialName,
                                           const std::string& Filter, const std::string& InitialDir,
                                           const std::string& DefaultExt) {
    std::string chosen;
    m_wrap([&] {
        chosen = m_dialogs.ShowOpenDialog(DialogMode, DialogTitle, InitialName, Filter, InitialDir,
                                          DefaultExt);
    });
    return chosen;
}

std::string WrappedDialogs::BrowseFolder(const std::string& Prompt) {
    // Stays empty if the wrap opens nothing, which frmMain treats as no folder chosen.
    std::string folder;
    m_wrap([&] { folder = m_dialogs.BrowseFolder(Prompt); });
    return folder;
}

}  // namespace ui
