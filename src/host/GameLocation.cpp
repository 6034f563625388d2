#include "host/GameLocation.h"

namespace host {

std::string ReadInstallPath(SettingsStore& store) {
    SettingValue result;
    store.ReadSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", std::string(), result);
    return SettingText(result);
}

std::int32_t ReadInstallPath(SettingsStore& store, std::string& folder) {
    SettingValue result;
    const std::int32_t code = store.ReadSetting(kInstallLocation, kInstallKey, kInstallValueName,
                                                "S", std::string(), result);
    folder = code == 0 ? SettingText(result) : std::string();
    return code;
}

std::int32_t SaveInstallPath(SettingsStore& store, const std::string& gameFolder) {
    return store.WriteSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", gameFolder);
}

}  // namespace host
