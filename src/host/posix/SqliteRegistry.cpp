#include "host/posix/SqliteRegistry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "host/AsciiCase.h"
#include "host/Quoted.h"

namespace host {

namespace {

constexpr RegistryApi::Key kRootBase = 0x80000000;
constexpr RegistryApi::Key kFirstHandle = 0x100;
constexpr std::uint32_t kFullAccess = 0xF003F;

// The predefined root keys; each is a row of its own, with the row id 1 + (key - 0x80000000).
struct RootRow {
    RegistryApi::Key key;
    const char* name;
};
constexpr RootRow kRootRows[] = {
    {0x80000000, "HKEY_CLASSES_ROOT"},   {0x80000001, "HKEY_CURRENT_USER"},
    {0x80000002, "HKEY_LOCAL_MACHINE"},  {0x80000003, "HKEY_USERS"},
    {0x80000005, "HKEY_CURRENT_CONFIG"}, {0x80000006, "HKEY_DYN_DATA"},
};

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

// The form of a name in the "folded" columns, by which it is found: names are compared with ASCII
// letters folded to lower case; other bytes compare exactly.
std::string Folded(const std::string& name) {
    return AsciiLower(name);
}

// Splits a key path at "\"; an empty path is the key itself. Answers false for a path with an
// empty component (a leading, doubled or trailing "\").
bool SplitKeyPath(const std::string& path, std::vector<std::string>& components) {
    components.clear();
    if (path.empty()) {
        return true;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string component =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty()) {
            return false;
        }
        components.push_back(component);
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

std::int32_t ErrorForSqlite(int code) {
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

std::int32_t ErrorForErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return RegistryApi::kErrorAccessDenied;
        case ENOSPC:
        case EDQUOT:
            return SqliteRegistry::kErrorDiskFull;
        case ENOMEM:
            return SqliteRegistry::kErrorOutOfMemory;
        default:
            return SqliteRegistry::kErrorRegistryIoFailed;
    }
}

// One prepared statement of fixed text; every value reaches it as a bound parameter.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    void BindInteger(int index, std::int64_t value) {
        if (m_code == SQLITE_OK) {
            m_code = sqlite3_bind_int64(m_statement, index, value);
        }
    }

    // A zero-length blob must not be bound from a null pointer, which would bind NULL instead.
    void BindBytes(int index, const void* bytes, std::size_t size) {
        if (m_code != SQLITE_OK) {
            return;
        }
        if (size == 0) {
            m_code = sqlite3_bind_zeroblob(m_statement, index, 0);
        } else {
            m_code = sqlite3_bind_blob64(m_statement, index, bytes, size, SQLITE_TRANSIENT);
        }
    }
    void BindBytes(int index, const std::string& text) {
        BindBytes(index, text.data(), text.size());
    }

    // SQLITE_ROW, SQLITE_DONE or the failure, including one from preparing or binding.
    int Step() {
        if (m_code != SQLITE_OK) {
            return m_code;
        }
        return sqlite3_step(m_statement);
    }

    std::int64_t Integer(int column) { return sqlite3_column_int64(m_statement, column); }
    std::vector<std::uint8_t> Bytes(int column) {
        const auto* bytes =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        if (bytes == nullptr || size <= 0) {
            return {};
        }
        return std::vector<std::uint8_t>(bytes, bytes + size);
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
};

// Runs a statement that yields no rows; answers the SQLite code.
int Run(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    const int code = statement.Step();
    return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
}

constexpr const char* kCreateKeys =
    "CREATE TABLE IF NOT EXISTS reg_keys ("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER REFERENCES reg_keys (id),"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " UNIQUE (parent, folded))";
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
constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
    " AND name IN ('reg_keys', 'reg_values')";
constexpr const char* kFindKey = "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2";
constexpr const char* kInsertKey =
    "INSERT INTO reg_keys (parent, name, folded) VALUES (?1, ?2, ?3)";
constexpr const char* kFindValue =
    "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2";
// An existing value keeps the spelling of its name as first written.
constexpr const char* kStoreValue =
    "INSERT INTO reg_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data";

// The database header's application id, "GRV3", by which a settings store of this tool is told
// apart from another program's SQLite file, and the version of its layout.
constexpr std::int64_t kApplicationId = 0x47525633;
constexpr std::int64_t kLayoutVersion = 1;

// Lays out the tables and the root rows, and marks the file as this tool's store; runs inside a
// write transaction. A store laid out before it carried the mark gets it with its next write.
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
        code = code == SQLITE_DONE ? SQLITE_OK : code;
    }
    return code;
}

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

// Steps a statement that answers one row: SQLITE_ROW, or its failure; no row counts as damage.
int StepToRow(Statement& statement) {
    const int code = statement.Step();
    return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
}

// Answers SQLITE_OK when the database file at `path` is whole: as long as its pages add up to,
// and with every page sound. SQLite alone would read the missing end of a file cut short as
// zeros, and might write into a damaged file; such a file is left exactly as it is instead. The
// check runs under a read lock, so no other process is writing the file meanwhile.
int CheckWhole(sqlite3* db, const std::string& path) {
    int code = Run(db, "BEGIN");
    if (code != SQLITE_OK) {
        return code;
    }
    Statement check(db, "PRAGMA quick_check(1)");
    code = StepToRow(check);
    if (code == SQLITE_ROW) {
        const std::vector<std::uint8_t> answer = check.Bytes(0);
        code = std::string(answer.begin(), answer.end()) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
    if (code == SQLITE_OK) {
        Statement length(db,
                         "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
        code = StepToRow(length);
        struct stat status {};
        if (code == SQLITE_ROW) {
            if (::stat(path.c_str(), &status) != 0) {
                code = SQLITE_IOERR;
            } else {
                code = static_cast<std::int64_t>(status.st_size) == length.Integer(0)
                           ? SQLITE_OK
                           : SQLITE_CORRUPT;
            }
        }
    }
    Run(db, "ROLLBACK");
    return code;
}

// The marker code of OwnedByThisTool for a database that belongs to another program.
constexpr int kForeignStore = -1;

// Answers SQLITE_OK when the database is this tool's settings store or may become it: it carries
// the tool's application id, or it carries none and holds no table at all (a new or empty file)
// or exactly the store's own two tables (a store laid out before the id was written). Any other
// database is another program's, answered with kForeignStore, and is never written.
int OwnedByThisTool(sqlite3* db) {
    Statement id(db, "PRAGMA application_id");
    int code = StepToRow(id);
    if (code != SQLITE_ROW) {
        return code;
    }
    const std::int64_t application = id.Integer(0);
    if (application == kApplicationId) {
        return SQLITE_OK;
    }
    if (application != 0) {
        return kForeignStore;
    }
    Statement tables(db,
                     "SELECT count(*), count(CASE WHEN name IN ('reg_keys', 'reg_values')"
                     " THEN 1 END) FROM sqlite_master WHERE type = 'table'");
    code = StepToRow(tables);
    if (code != SQLITE_ROW) {
        return code;
    }
    const std::int64_t all = tables.Integer(0);
    const std::int64_t ours = tables.Integer(1);
    return all == 0 || (all == 2 && ours == 2) ? SQLITE_OK : kForeignStore;
}

// Creates every missing folder above `path`, each private to its owner.
std::int32_t CreateParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return ErrorForErrno(errno);
        }
    }
    return RegistryApi::kErrorSuccess;
}

}  // namespace

std::string SqliteRegistry::Describe(std::int32_t code) const {
    const std::string store = "the settings store " + Quoted(m_path);
    switch (code) {
        case kErrorSuccess:
            return store + " answered without a fault";
        case kErrorForeignStore:
            return Quoted(m_path) + " is not this tool's settings store; it is left as it is";
        case kErrorBadDb:
            return store + " is damaged; it is left as it is";
        case kErrorBusy:
            return store + " is locked by another program";
        case kErrorAccessDenied:
            return store + " cannot be opened or written: access is denied";
        case kErrorDiskFull:
            return store + " cannot be written: the disk is full";
        case kErrorOutOfMemory:
            return store + " cannot be used: out of memory";
        case kErrorRegistryIoFailed:
            return store + " cannot be read or written: input/output error";
        case kErrorBadPathname:
            return store + " has no usable path";
        default:
            return store + " failed with error " + std::to_string(code);
    }
}

SqliteRegistry::SqliteRegistry(std::string databasePath, int busyTimeoutMilliseconds)
    : m_path(std::move(databasePath)),
      m_busyTimeout(busyTimeoutMilliseconds),
      m_nextHandle(kFirstHandle) {}

SqliteRegistry::~SqliteRegistry() {
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
    }
}

bool SqliteRegistry::Resolve(Key key, OpenKey& found) const {
    if (IsRoot(key)) {
        found = {RootRowId(key), kFullAccess};
        return true;
    }
    const auto it = m_handles.find(key);
    if (it == m_handles.end()) {
        return false;
    }
    found = it->second;
    return true;
}

RegistryApi::Key SqliteRegistry::NewHandle(std::int64_t id, std::uint32_t access) {
    // Handles count up from well below the root keys' values, so the two never meet.
    const Key handle = m_nextHandle++;
    m_handles[handle] = {id, access};
    return handle;
}

std::int32_t SqliteRegistry::Connect() {
    if (m_db != nullptr) {
        return kErrorSuccess;
    }
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_close_v2(db);
        return ErrorForSqlite(code);
    }
    sqlite3_busy_timeout(db, m_busyTimeout);
    if (const int whole = CheckWhole(db, m_path); whole != SQLITE_OK) {
        sqlite3_close_v2(db);
        return ErrorForSqlite(whole);
    }
    if (const int owned = OwnedByThisTool(db); owned != SQLITE_OK) {
        sqlite3_close_v2(db);
        return owned == kForeignStore ? kErrorForeignStore : ErrorForSqlite(owned);
    }
    m_db = db;
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::ConnectForReading(bool& present) {
    present = true;
    if (m_db != nullptr) {
        return kErrorSuccess;
    }
    // Reading must never create the file: a missing file is an empty store.
    struct stat status {};
    if (::stat(m_path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            present = false;
            return kErrorSuccess;
        }
        return ErrorForErrno(errno);
    }
    return Connect();
}

std::int32_t SqliteRegistry::ConnectForWriting() {
    if (m_db != nullptr) {
        return kErrorSuccess;
    }
    struct stat status {};
    if (::stat(m_path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return ErrorForErrno(errno);
        }
        const std::int32_t folders = CreateParentFolders(m_path);
        if (folders != kErrorSuccess) {
            return folders;
        }
        // The file is created here rather than by SQLite so that it is private to its owner from
        // its first moment; another process creating it at the same time is no failure.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        } else if (errno != EEXIST) {
            return ErrorForErrno(errno);
        }
    }
    return Connect();
}

std::int32_t SqliteRegistry::SchemaPresent(bool& present) {
    if (m_schemaSeen) {
        present = true;
        return kErrorSuccess;
    }
    Statement count(m_db, kCountTables);
    const int code = count.Step();
    if (code != SQLITE_ROW) {
        return ErrorForSqlite(code);
    }
    const std::int64_t tables = count.Integer(0);
    if (tables == 1) {
        return kErrorBadDb;
    }
    present = tables == 2;
    // A store laid out before it carried the tool's mark is read as it is; its next write lays
    // the mark in too.
    Statement id(m_db, "PRAGMA application_id");
    m_schemaSeen = present && id.Step() == SQLITE_ROW && id.Integer(0) == kApplicationId;
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::FindKey(std::int64_t parent, const std::vector<std::string>& path,
                                     std::int64_t& id, bool& found) {
    id = parent;
    found = true;
    for (const std::string& component : path) {
        Statement find(m_db, kFindKey);
        find.BindInteger(1, id);
        find.BindBytes(2, Folded(component));
        const int code = find.Step();
        if (code == SQLITE_DONE) {
            found = false;
            return kErrorSuccess;
        }
        if (code != SQLITE_ROW) {
            return ErrorForSqlite(code);
        }
        id = find.Integer(0);
    }
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::ConnectToStoredKeys() {
    bool present = false;
    std::int32_t answer = ConnectForReading(present);
    if (answer == kErrorSuccess && present) {
        answer = SchemaPresent(present);
    }
    if (answer == kErrorSuccess && !present) {
        return kErrorFileNotFound;
    }
    return answer;
}

std::int32_t SqliteRegistry::RegOpenKeyExA(Key root, const std::string& subKey,
                                           std::uint32_t /*options*/, std::uint32_t access,
                                           Key& result) {
    result = 0;
    OpenKey parent{};
    if (!Resolve(root, parent)) {
        return kErrorInvalidHandle;
    }
    std::vector<std::string> path;
    if (!SplitKeyPath(subKey, path)) {
        return kErrorBadPathname;
    }
    if (path.empty()) {
        result = NewHandle(parent.id, access);
        return kErrorSuccess;
    }
    std::int32_t answer = ConnectToStoredKeys();
    if (answer != kErrorSuccess) {
        return answer;
    }
    std::int64_t id = 0;
    bool found = false;
    answer = FindKey(parent.id, path, id, found);
    if (answer != kErrorSuccess) {
        return answer;
    }
    if (!found) {
        return kErrorFileNotFound;
    }
    result = NewHandle(id, access);
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::RegQueryValueExA(Key key, const std::string& valueName,
                                              std::uint32_t* type, std::uint8_t* data,
                                              std::uint32_t* size) {
    OpenKey open{};
    if (!Resolve(key, open)) {
        return kErrorInvalidHandle;
    }
    if ((open.access & kKeyQueryValue) == 0) {
        return kErrorAccessDenied;
    }
    if (data != nullptr && size == nullptr) {
        return kErrorInvalidParameter;
    }
    std::int32_t answer = ConnectToStoredKeys();
    if (answer != kErrorSuccess) {
        return answer;
    }
    Statement find(m_db, kFindValue);
    find.BindInteger(1, open.id);
    find.BindBytes(2, Folded(valueName));
    const int code = find.Step();
    if (code == SQLITE_DONE) {
        return kErrorFileNotFound;
    }
    if (code != SQLITE_ROW) {
        return ErrorForSqlite(code);
    }
    const auto storedType = static_cast<std::uint32_t>(find.Integer(0));
    const std::vector<std::uint8_t> bytes = find.Bytes(1);
    const auto needed = static_cast<std::uint32_t>(bytes.size());
    if (type != nullptr) {
        *type = storedType;
    }
    if (data == nullptr) {
        // No buffer at all asks only for the size.
        if (size != nullptr) {
            *size = needed;
        }
        return kErrorSuccess;
    }
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    if (needed > 0) {
        std::memcpy(data, bytes.data(), needed);
    }
    *size = needed;
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::RegCreateKeyExA(Key root, const std::string& subKey,
                                             const std::string& /*className*/,
                                             std::uint32_t /*options*/, std::uint32_t access,
                                             Key& result, std::uint32_t* disposition) {
    result = 0;
    OpenKey parent{};
    if (!Resolve(root, parent)) {
        return kErrorInvalidHandle;
    }
    std::vector<std::string> path;
    if (!SplitKeyPath(subKey, path)) {
        return kErrorBadPathname;
    }

    // An existing key is opened without a write, so that it opens in a store that cannot be
    // written as well.
    std::int64_t id = parent.id;
    bool found = true;
    if (!path.empty()) {
        std::int32_t answer = ConnectToStoredKeys();
        if (answer == kErrorSuccess) {
            answer = FindKey(parent.id, path, id, found);
        } else {
            found = false;
            if (answer == kErrorFileNotFound) {
                answer = kErrorSuccess;  // nothing stored yet: the key is to be created
            }
        }
        if (answer != kErrorSuccess) {
            return answer;
        }
    }
    if (found) {
        if (disposition != nullptr) {
            *disposition = kOpenedExistingKey;
        }
        result = NewHandle(id, access);
        return kErrorSuccess;
    }

    if ((parent.access & kKeyCreateSubKey) == 0) {
        return kErrorAccessDenied;
    }
    std::int32_t answer = ConnectForWriting();
    if (answer != kErrorSuccess) {
        return answer;
    }
    bool created = false;
    answer = InWriteTransaction(m_db, m_schemaSeen, [&]() -> std::int32_t {
        // Looked up again under the write lock: another process may have created part of the
        // path since the look-up above.
        id = parent.id;
        created = false;
        for (const std::string& component : path) {
            Statement find(m_db, kFindKey);
            find.BindInteger(1, id);
            find.BindBytes(2, Folded(component));
            int code = find.Step();
            if (code == SQLITE_ROW) {
                id = find.Integer(0);
                continue;
            }
            if (code != SQLITE_DONE) {
                return ErrorForSqlite(code);
            }
            Statement insert(m_db, kInsertKey);
            insert.BindInteger(1, id);
            insert.BindBytes(2, component);
            insert.BindBytes(3, Folded(component));
            code = insert.Step();
            if (code != SQLITE_DONE) {
                return ErrorForSqlite(code);
            }
            id = sqlite3_last_insert_rowid(m_db);
            created = true;
        }
        return kErrorSuccess;
    });
    if (answer != kErrorSuccess) {
        return answer;
    }
    m_schemaSeen = true;
    if (disposition != nullptr) {
        *disposition = created ? kCreatedNewKey : kOpenedExistingKey;
    }
    result = NewHandle(id, access);
    return kErrorSuccess;
}

std::int32_t SqliteRegistry::RegSetValueExA(Key key, const std::string& valueName,
                                            std::uint32_t type, const std::uint8_t* data,
                                            std::uint32_t size) {
    OpenKey open{};
    if (!Resolve(key, open)) {
        return kErrorInvalidHandle;
    }
    if ((open.access & kKeySetValue) == 0) {
        return kErrorAccessDenied;
    }
    if (data == nullptr && size > 0) {
        return kErrorInvalidParameter;
    }
    std::int32_t answer = ConnectForWriting();
    if (answer != kErrorSuccess) {
        return answer;
    }
    answer = InWriteTransaction(m_db, m_schemaSeen, [&]() -> std::int32_t {
        Statement store(m_db, kStoreValue);
        store.BindInteger(1, open.id);
        store.BindBytes(2, valueName);
        store.BindBytes(3, Folded(valueName));
        store.BindInteger(4, type);
        store.BindBytes(5, data, size);
        const int code = store.Step();
        return code == SQLITE_DONE ? kErrorSuccess : ErrorForSqlite(code);
    });
    if (answer == kErrorSuccess) {
        m_schemaSeen = true;
    }
    return answer;
}

std::int32_t SqliteRegistry::RegCloseKey(Key key) {
    if (IsRoot(key)) {
        return kErrorSuccess;
    }
    if (m_handles.erase(key) == 0) {
        return kErrorInvalidHandle;
    }
    return kErrorSuccess;
}

}  // namespace host
