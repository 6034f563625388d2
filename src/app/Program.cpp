#include "app/Program.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>

#include "core/ErrorFrame.h"
#include "core/GameFolder.h"
#include "host/GameLocation.h"

namespace app {

namespace {

// Test hooks, read by the command-line program only, so that tests can run two operations on one
// slot at once: GRVX3_TEST_PAUSE_AT_DECISION_MS holds a change or restore that many milliseconds
// once it has the folder's lock and has read the slot's state, and GRVX3_TEST_LOCK_BOUND_MS is
// how long it waits for the lock instead of the usual bound. A value that is no whole number of
// milliseconds is ignored.
constexpr const char* kTestPauseVariable = "GRVX3_TEST_PAUSE_AT_DECISION_MS";
constexpr const char* kTestLockBoundVariable = "GRVX3_TEST_LOCK_BOUND_MS";

std::optional<std::chrono::milliseconds> TestMilliseconds(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string value = text;
    unsigned int count = 0;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || failed != std::errc() || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(count);
}

}  // namespace

Program::Program(std::string settingsDatabase) : m_settingsDatabase(std::move(settingsDatabase)) {
    // Names, and the records that `tags` prints, come in the bytes the program keeps names in.
    m_soundtrack.SetTagTextConversion(host::NameBytesFromUtf8);
    if (const auto pause = TestMilliseconds(kTestPauseVariable)) {
        m_soundtrack.SetDecisionHook([pause = *pause] { std::this_thread::sleep_for(pause); });
    }
    if (const auto bound = TestMilliseconds(kTestLockBoundVariable)) {
        m_soundtrack.SetLockBound(*bound);
    }
}

host::SettingsStore& Program::Store() {
    if (!m_store) {
        // A game folder read from a Wine prefix serves only when it holds the game.
        m_store = std::make_unique<host::NativeSettings>(
            m_settingsDatabase,
            [this](const std::string& folder) { return core::HoldsGame(m_files, folder); });
    }
    return m_store->Store();
}

bool Program::ReadStoredFolder(std::string& folder) {
    const std::int32_t code = host::ReadInstallPath(Store(), folder);
    if (code == 0 || code == host::RegistryApi::kErrorFileNotFound) {
        return true;
    }
    Err(std::string(kProgram) +
        ": the stored game folder cannot be read: " + m_store->Describe(code) + "\n");
    return false;
}

void Program::UseAudio() {
    m_figures = std::make_unique<host::StoredStockFigures>(Store());
    m_soundtrack.SetAudio(m_converter.get(), m_figures.get());
    m_soundtrack.SetJobRunner(&m_jobs);
}

std::optional<std::string> Program::ResolveGameFolder(const Arguments& args) {
    std::string folder;
    if (args.gameFolder) {
        folder = *args.gameFolder;
    } else {
        if (!ReadStoredFolder(folder)) {
            return std::nullopt;
        }
        if (folder.empty()) {
            Err(std::string(kProgram) + ": " + host::kNoGameFolderKnown +
                "; pass --game-folder DIR or store one with '" + kProgram + " game-folder DIR'\n");
            return std::nullopt;
        }
    }
    if (!core::HoldsGame(m_files, folder)) {
        m_dialogs.MsgBox(core::kGameNotInFolderMessage, host::MsgButtons::OK, host::kAppTitle);
        return std::nullopt;
    }
    // Every command that opens the game folder first finishes or undoes an import cut short.
    m_soundtrack.SetGameFolder(folder);
    if (!core::RunInErrorFrame(m_dialogs, core::kContextErrorTitle,
                               [&] { m_soundtrack.RecoverInterruptedImport(); })) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace app
