// The settings store's connection to its database file: made on the first call that needs it,
// the file created by the first write only, and refused for a file that is damaged or another
// program's.
#include "host/posix/SqliteRegistry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "RegistrySchema.h"
#include "SqliteStatement.h"

namespace host {

namespace {

using sqlite::ErrorForSqlite;
using sqlite::kApplicationId;
using sqlite::kCountTables;
using sqlite::Run;
using sqlite::Statement;
using sqlite::StepToRow;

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

}  // namespace host
