#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "SqliteStatement.h"
#include "host/RegistryApi.h"

// The layout of the settings store's database: the tables of keys and values with a row for each
// root key, the mark that tells the file as this tool's, and the one transaction in which every
// write runs. Private to the Linux back ends.
namespace host::sqlite {

// The database header's application id, "GRV3", by which a settings store of this tool is told
// apart from another program's SQLite file, and the version of its layout.
inline constexpr std::int64_t kApplicationId = 0x47525633;
inline constexpr std::int64_t kLayoutVersion = 1;

// The row of a predefined root key (HKEY_CLASSES_ROOT and the others), and whether `key` is one.
std::int64_t RootRowId(RegistryApi::Key key);
bool IsRoot(RegistryApi::Key key);

// The form of a name in the "folded" columns, by which it is found: names are compared with ASCII
// letters folded to lower case; other bytes compare exactly.
std::string Folded(const std::string& name);

// The statements over the tables, each of fixed text with its values bound.
inline constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
    " AND name IN ('reg_keys', 'reg_values')";
inline constexpr const char* kFindKey = "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2";
inline constexpr const char* kInsertKey =
    "INSERT INTO reg_keys (parent, name, folded) VALUES (?1, ?2, ?3)";
inline constexpr const char* kFindValue =
    "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2";
// An existing value keeps the spelling of its name as first written.
inline constexpr const char* kStoreValue =
    "INSERT INTO reg_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data";

// The registry's answer for an SQLite result code.
std::int32_t ErrorForSqlite(int code);

// Lays out the tables and the root rows, and marks the file as this tool's store; runs inside a
// write transaction. A store laid out before it carried the mark gets it with its next write.
int CreateSchema(sqlite3* db);

// Runs `work` in one BEGIN IMMEDIATE transaction: the write lock is taken before anything is
// read, so two processes writing at once wait for each other instead of losing an update.
// The tables are laid out by the first write, inside its transaction, so that two processes
// creating the store at once lay them out once.
template <typename Work>
std::int32_t InWriteTransaction(sqlite3* db, bool schemaSeen, Work&& work) {
    int code = Run(db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return ErrorForSqlite(code);
    }
    code = schemaSeen ? SQLITE_OK : CreateSchema(db);
    std::int32_t answer = ErrorForSqlite(code);
    if (answer == RegistryApi::kErrorSuccess) {
        answer = work();
    }
    if (answer == RegistryApi::kErrorSuccess) {
        answer = ErrorForSqlite(Run(db, "COMMIT"));
    }
    if (sqlite3_get_autocommit(db) == 0) {
        Run(db, "ROLLBACK");
    }
    return answer;
}

}  // namespace host::sqlite
