/*
 * Lays out the tables of the settings store and translates between registry terms and SQLite's:
 * root keys into fixed row ids, names into their folded form, and result codes into registry
 * errors. CreateSchema runs its steps in order, stops at the first that fails and hands back a
 * plain SQLite code, which InWriteTransaction passes to ErrorForSqlite to decide between going on
 * and rolling back.
 */
#include "RegistrySchema.h"

#include "host/AsciiCase.h"
#include "host/posix/SqliteRegistry.h"

namespace host::sqlite {

namespace {

constexpr RegistryApi::Key kRootBase = 0x80000000;

// The predefined root keys; each is a row of its own, with the row id 1 + (key - 0x80000000).
struct RootRow {
    RegistryApi::Key key;
    const char* name;
};
// 0x80000004 has no row, so the row ids are 1 to 4, 6 and 7. SQLite numbers a new row one above
// the largest id, so the first ordinary key gets 8.
constexpr RootRow kRootRows[] = {
    {0x80000000, "HKEY_CLASSES_ROOT"},   {0x80000001, "HKEY_CURRENT_USER"},
    {0x80000002, "HKEY_LOCAL_MACHINE"},  {0x80000003, "HKEY_USERS"},
    {0x80000005, "HKEY_CURRENT_CONFIG"}, {0x80000006, "HKEY_DYN_DATA"},
};

// UNIQUE (parent, folded) keeps two spellings of one name from becoming two keys, and its index
// serves kFindKey. SQLite counts NULL parents as distinct, so it is the fixed id that keeps a root
// row from being doubled.
constexpr const char* kCreateKeys =
    "CREATE TABLE IF NOT EXISTS reg_keys ("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER REFERENCES reg_keys (id),"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " UNIQUE (parent, folded))";
// The ON CONFLICT clause of kStoreValue names this primary key; the two must change together.
constexpr const char* kCreateValues =
    "CREATE TABLE IF NOT EXISTS reg_values ("
    " key INTEGER NOT NULL REFERENCES reg_keys (id),"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (key, folded)) WITHOUT ROWID";
constexpr const char* kInsertRoot =
    "INSERT OR IGNORE INTO reg_keys (id, parent, name, folded) VALUES (?1, NULL, ?2, ?3)";

}  // namespace

// Callers check IsRoot first. HKEY_LOCAL_MACHINE, 0x80000002, gives 2 + 1 = row 3.
std::int64_t RootRowId(RegistryApi::Key key) {
    return static_cast<std::int64_t>(key - kRootBase) + 1;
}

bool IsRoot(RegistryApi::Key key) {
    for (const RootRow& root : kRootRows) {
        if (root.key == key) {
            return true;
        }
    }
    return false;
}

// Stored rows hold this form, so a change to the folding would leave existing names unfindable.
std::string Folded(const std::string& name) {
    return AsciiLower(name);
}

std::int32_t ErrorForSqlite(int code) {
    // The low byte is the primary code; extended codes add detail above it. SQLITE_IOERR_READ, 266
    // or 0x10A, becomes 0x0A, which is SQLITE_IOERR.
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return RegistryApi::kErrorSuccess;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SqliteRegistry::kErrorBusy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return RegistryApi::kErrorAccessDenied;
        case SQLITE_NOMEM:
            return SqliteRegistry::kErrorOutOfMemory;
        case SQLITE_FULL:
            return SqliteRegistry::kErrorDiskFull;
        case SQLITE_IOERR:
            return SqliteRegistry::kErrorRegistryIoFailed;
        default:
            // A damaged file, a file that is no database, or a database laid out by something
            // else: the store is unusable, and it is left exactly as it is.
            return SqliteRegistry::kErrorBadDb;
    }
}

// Runs on stores already laid out too, whenever the caller has not yet seen the schema, so each
// step must be harmless when repeated.
int CreateSchema(sqlite3* db) {
    int code = Run(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    if (code == SQLITE_OK) {
        code = Run(db, ("PRAGMA user_version = " + std::to_string(kLayoutVersion)).c_str());
    }
    if (code == SQLITE_OK) {
        code = Run(db, kCreateKeys);
    }
    if (code == SQLITE_OK) {
        code = Run(db, kCreateValues);
    }
    for (const RootRow& root : kRootRows) {
        if (code != SQLITE_OK) {
            break;
        }
        Statement insert(db, kInsertRoot);
        insert.BindInteger(1, RootRowId(root.key));
        insert.BindBytes(2, std::string(root.name));
        insert.BindBytes(3, Folded(root.name));
        code = insert.Step();
        // An insert ends with SQLITE_DONE, also when OR IGNORE skipped an existing row; as
        // SQLITE_OK it lets the loop go on.
        code = code == SQLITE_DONE ? SQLITE_OK : code;
    }
    return code;
}

}  // namespace host::sqlite
