#include "host/GameLocation.h"

namespace host {

std::string ReadInstallPath(SettingsStore& store) {
    std::string folder;
    ReadInstallPath(store, folder);
    return folder;
}

std::int32_t ReadInstallPath(SettingsStore& store, std::string& folder) {
    SettingValue result;
    const std::int32_t code = store.ReadSetting(kInstallLocation, kInstallKey, kInstallValueName,
                                                "S", std::string(), result);
    folder = code == 0 ? SettingText(result) : std::string();
    // A text with a NUL byte names no folder: the system would read only the part before it, a
    // file or folder other than the one stored.
    if (folder.find('\0') != std::string::npos) {
        folder.clear();
        return RegistryApi::kErrorFileNotFound;
    }
    return code;
}

std::int32_t SaveInstallPath(SettingsStore& store, const std::string& gameFolder) {
    return store.WriteSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", gameFolder);
}

}  // namespace host
