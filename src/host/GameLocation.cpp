#include "host/GameLocation.h"

#include "host/AsciiCase.h"

namespace host {

namespace {

// One entry's folder and the store's code, as ReadInstallPath answers them.
std::int32_t ReadEntry(SettingsStore& store, const char* location, std::string& folder) {
    SettingValue result;
    const std::int32_t code =
        store.ReadSetting(location, kInstallKey, kInstallValueName, "S", std::string(), result);
    folder = code == 0 ? SettingText(result) : std::string();
    // A text with a NUL byte names no folder: the system would read only the part before it, a
    // file or folder other than the one stored.
    if (folder.find('\0') != std::string::npos) {
        folder.clear();
        return RegistryApi::kErrorFileNotFound;
    }
    return code;
}

}  // namespace

std::string ReadInstallPath(SettingsStore& store) {
    std::string folder;
    ReadEntry(store, kInstallLocation, folder);
    if (folder.empty()) {
        // A machine entry that cannot be read may be one this user may not write either, so the
        // folder may well have been kept in the user's entry.
        ReadEntry(store, kUserInstallLocation, folder);
    }
    return folder;
}

std::int32_t ReadInstallPath(SettingsStore& store, std::string& folder) {
    const std::int32_t code = ReadEntry(store, kInstallLocation, folder);
    if (!folder.empty() || (code != 0 && code != RegistryApi::kErrorFileNotFound)) {
        return code;
    }
    return ReadEntry(store, kUserInstallLocation, folder);
}

std::int32_t SaveInstallPath(SettingsStore& store, const std::string& gameFolder) {
    const std::int32_t code =
        store.WriteSetting(kInstallLocation, kInstallKey, kInstallValueName, "S", gameFolder);
    if (code == 0) {
        return 0;
    }
    // A standard user may not write below the machine's keys; the user's own keys keep the
    // folder, so the next start finds it without asking again.
    if (store.WriteSetting(kUserInstallLocation, kInstallKey, kInstallValueName, "S", gameFolder) ==
        0) {
        return 0;
    }
    return code;
}

bool ServesFromElsewhere(const GameFolderTest& holdsGame, const std::string& key,
                         const std::string& valueName, const std::string& value) {
    if (!holdsGame || !EqualsIgnoringAsciiCase(key, kInstallKey) ||
        !EqualsIgnoringAsciiCase(valueName, kInstallValueName)) {
        return true;
    }
    return holdsGame(value);
}

}  // namespace host
