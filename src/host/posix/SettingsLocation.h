#pragma once

#include <string>

namespace host {

// The settings database below the user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config. The caller passes the two variables' values (null when unset);
// empty text when neither gives a folder.
std::string SettingsDatabasePath(const char* xdgConfigHome, const char* home);

}  // namespace host
