#pragma once

#include "fakes/ScratchFolder.h"
#include "host/SettingsStore.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/SqliteRegistry.h"

namespace fakes {

// A settings store of a test's own, which no other test sees: the real store over a registry
// database in `folder`.
class TestSettings {
public:
    explicit TestSettings(const ScratchFolder& folder)
        : m_registry(folder.In("settings.db")), m_store(m_registry, m_profile, m_search) {}
    TestSettings(const TestSettings&) = delete;
    TestSettings& operator=(const TestSettings&) = delete;

    host::SettingsStore& Store() { return m_store; }

private:
    host::SqliteRegistry m_registry;
    host::IniProfile m_profile;
    host::PosixFileSearch m_search;
    host::SettingsStore m_store;
};

}  // namespace fakes
