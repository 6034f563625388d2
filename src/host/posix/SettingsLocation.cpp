/*
 * Builds the path from text alone, touching no file; a relative xdgConfigHome is passed over, so
 * "cfg" with home "/home/u" starts "/home/u/.config".
 */
#include "host/posix/SettingsLocation.h"

namespace host {

std::string SettingsDatabasePath(const char* xdgConfigHome, const char* home) {
    std::string base;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/grvx3-soundtrack-editor/settings.db";
}

}  // namespace host
