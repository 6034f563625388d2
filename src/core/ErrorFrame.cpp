/*
 * Turns whatever a command throws into a message box and a false result, so the caller needs no
 * handler for the command's own exceptions.
 */
#include "core/ErrorFrame.h"

#include <exception>

namespace core {

bool RunInErrorFrame(host::Dialogs& dialogs, const std::string& title,
                     const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& failure) {
        dialogs.MsgBox(failure.what(), host::MsgButtons::OK, title);
    } catch (...) {
        // A thrown object of another type offers no description to show.
        dialogs.MsgBox("Unexpected failure.", host::MsgButtons::OK, title);
    }
    return false;
}

}  // namespace core
