#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/RegistryApi.h"

struct sqlite3;

namespace host {

// The registry of the Linux build: the six root keys with their keys and values, kept in one
// SQLite database file. Key paths are separated by "\" and, like value names, found without regard
// to ASCII letter case; the value name "" is a key's default value. Values keep their type and
// their exact bytes. The file is opened on the first call that needs it and created, private to
// its owner, on the first write; every write is one transaction, so several editors may share it.
// A file that is cut short or damaged answers 1009 to every call and is never written; a database
// of another program (one that carries another application id, or other tables) answers 1010 and
// is never written either.
class SqliteRegistry : public RegistryApi {
public:
    static constexpr std::int32_t kErrorOutOfMemory = 14;
    static constexpr std::int32_t kErrorInvalidParameter = 87;
    static constexpr std::int32_t kErrorDiskFull = 112;
    static constexpr std::int32_t kErrorBadPathname = 161;
    static constexpr std::int32_t kErrorBusy = 170;
    static constexpr std::int32_t kErrorBadDb = 1009;
    // Another program's SQLite database lies at the store's path: it is read for nothing and
    // never written.
    static constexpr std::int32_t kErrorForeignStore = 1010;
    static constexpr std::int32_t kErrorRegistryIoFailed = 1016;

    static constexpr std::uint32_t kCreatedNewKey = 1;
    static constexpr std::uint32_t kOpenedExistingKey = 2;

    // How long a call waits for another process's write before it answers 170.
    static constexpr int kBusyTimeoutMilliseconds = 5000;

    // `databasePath` is a Linux path, used as it is. `busyTimeoutMilliseconds` is for tests that
    // must see a busy store answer quickly.
    explicit SqliteRegistry(std::string databasePath,
                            int busyTimeoutMilliseconds = kBusyTimeoutMilliseconds);
    ~SqliteRegistry() override;
    SqliteRegistry(const SqliteRegistry&) = delete;
    SqliteRegistry& operator=(const SqliteRegistry&) = delete;

    std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t options,
                               std::uint32_t access, Key& result) override;
    std::int32_t RegQueryValueExA(Key key, const std::string& valueName, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) override;
    std::int32_t RegCreateKeyExA(Key root, const std::string& subKey, const std::string& className,
                                 std::uint32_t options, std::uint32_t access, Key& result,
                                 std::uint32_t* disposition) override;
    std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) override;
    std::int32_t RegCloseKey(Key key) override;

    // What a call's answer `code` means for the store, in words that name its file, e.g.
    // `the settings store "/home/u/.config/grvx3-soundtrack-editor/settings.db" is damaged`.
    std::string Describe(std::int32_t code) const;

private:
    struct OpenKey {
        std::int64_t id;       // the key's row in the database
        std::uint32_t access;  // the rights it was opened with
    };

    bool Resolve(Key key, OpenKey& found) const;
    Key NewHandle(std::int64_t id, std::uint32_t access);
    std::int32_t FindKey(std::int64_t parent, const std::vector<std::string>& path,
                         std::int64_t& id, bool& found);

    // The connection to the database file, in SqliteRegistryConnection.cpp.
    std::int32_t ConnectForReading(bool& present);
    // Connects to an existing store; answers 2 when nothing has been stored yet.
    std::int32_t ConnectToStoredKeys();
    std::int32_t ConnectForWriting();
    std::int32_t Connect();
    std::int32_t SchemaPresent(bool& present);

    std::string m_path;
    int m_busyTimeout;
    sqlite3* m_db = nullptr;
    bool m_schemaSeen = false;
    std::map<Key, OpenKey> m_handles;
    Key m_nextHandle;
};

}  // namespace host
