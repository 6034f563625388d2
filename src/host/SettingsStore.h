#pragma once

#include <string>

#include "host/IniProfile.h"
#include "host/PosixFileSearch.h"
#include "host/Registry.h"
#include "host/SqliteRegistry.h"

namespace host {

// The settings store over its Linux back ends: the registry kept in the SQLite database at
// `database` (opened on first use only), INI files, and the search for an existing file.
class SettingsStore {
public:
    explicit SettingsStore(const std::string& database)
        : m_registry(database), m_store(m_registry, m_profile, m_search) {}
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    Registry& Store() { return m_store; }

private:
    SqliteRegistry m_registry;
    IniProfile m_profile;
    PosixFileSearch m_search;
    Registry m_store;
};

}  // namespace host
