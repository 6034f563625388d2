/*
 * Gathers the game folders named by the tool's own settings and by the Wine prefixes into one list
 * without repeats, and makes the program starter over those same prefixes.
 */
#include "host/NativeHost.h"

#include "host/posix/GameHome.h"
#include "host/posix/PrefixFiles.h"

namespace host {

std::vector<FoundGameFolder> NativeSettings::FoundGameFolders() {
    std::vector<FoundGameFolder> found;
    const auto add = [&found](const std::string& folder, std::string source) {
        // Canonical forms are compared but the folder is kept as spelled; of two spellings of one
        // folder the earlier stays, with its source.
        const std::string canonical = wine::Canonical(folder);
        for (const FoundGameFolder& earlier : found) {
            if (wine::Canonical(earlier.Folder) == canonical) {
                return;
            }
        }
        found.push_back({folder, std::move(source)});
    };
    // The own entry alone, without the prefixes behind it.
    SettingsStore own(m_own, m_profile, m_search);
    if (const std::string stored = ReadInstallPath(own);
        !stored.empty() && (!m_holdsGame || m_holdsGame(stored))) {
        add(stored, "stored");
    }
    for (const std::string& folder :
         m_prefixes.ReadAll(RegistryApi::kLocalMachine, kInstallKey, kInstallValueName)) {
        const std::string words = HomeWords(HomeOf(folder, &m_prefixes));
        add(folder, words.empty() ? "Wine prefix" : words);
    }
    return found;
}

std::unique_ptr<ProgramStarter> MakeNativeStarter(NativeSettings& settings) {
    // An empty PATH is passed on as it is; the fallback serves an unset one.
    const char* path = std::getenv("PATH");
    return std::make_unique<PosixProgramStarter>(
        path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", &settings.Prefixes());
}

}  // namespace host
