#pragma once

#include <string>

#include "host/Registry.h"
#ifdef _WIN32
#include "host/WinFileSearch.h"
#include "host/WinProfileApi.h"
#include "host/WinRegistryApi.h"
#else
#include "host/IniProfile.h"
#include "host/PosixFileSearch.h"
#include "host/SqliteRegistry.h"
#endif

namespace host {

// The settings store over the platform's back ends. On Windows these are the system's registry,
// its INI calls and its directory search; on Linux the registry is kept in the SQLite database at
// `database` (opened on first use only), beside our own INI layer and file search. Windows keeps
// its registry itself and has no use for `database`.
class SettingsStore {
public:
#ifdef _WIN32
    SettingsStore() : m_store(m_registry, m_profile, m_search) {}
    explicit SettingsStore(const std::string& /*database*/) : SettingsStore() {}
#else
    explicit SettingsStore(const std::string& database)
        : m_registry(database), m_store(m_registry, m_profile, m_search) {}
#endif
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    Registry& Store() {
        return m_store;
    }

private:
#ifdef _WIN32
    WinRegistryApi m_registry;
    WinProfileApi m_profile;
    WinFileSearch m_search;
#else
    SqliteRegistry m_registry;
    IniProfile m_profile;
    PosixFileSearch m_search;
#endif
    Registry m_store;
};

}  // namespace host
