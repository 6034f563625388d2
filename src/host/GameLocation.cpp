#include "host/GameLocation.h"

namespace host {

std::string ReadInstallPath(Registry& store) {
    SettingValue result;
    store.ReadSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", std::string(), result);
    return SettingText(result);
}

std::int32_t SaveInstallPath(Registry& store, const std::string& gameFolder) {
    return store.WriteSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", gameFolder);
}

std::string GameExecutable(const std::string& gameFolder) {
    return gameFolder + "\\vantor3.exe";
}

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
