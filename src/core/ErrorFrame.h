#pragma once

#include <functional>
#include <string>

#include "host/Dialogs.h"

namespace core {

// The title of the error frame around the context menu's commands, and around the same commands
// run from the command line.
inline constexpr const char* kContextErrorTitle = "err_mnuContext";

// Runs a command inside an error frame: a failure stops the command where it happened, nothing is
// undone, and the failure's description is shown in an OK box titled `title`. Answers false when
// the command failed.
bool RunInErrorFrame(host::Dialogs& dialogs, const std::string& title,
                     const std::function<void()>& command);

}  // namespace core
