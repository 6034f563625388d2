/*
 * Answers registry calls from an SQLite file. A handle is only a number in m_handles that leads to
 * a key's row id and the rights it was opened with, so each call that takes one resolves it before
 * touching the file. Reads look rows up directly; writes go through InWriteTransaction, which lays
 * out the tables first unless m_schemaSeen is set. That flag is set here only after a write has
 * committed, since a layout that was rolled back has to run again.
 */
#include "host/posix/SqliteRegistry.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>

#include "RegistrySchema.h"
#include "SqliteStatement.h"
#include "host/Quoted.h"

namespace host {

namespace {

using sqlite::ErrorForSqlite;
using sqlite::Folded;
using sqlite::InWriteTransaction;
using sqlite::IsRoot;
using sqlite::kFindKey;
using sqlite::kFindValue;
using sqlite::kInsertKey;
using sqlite::kStoreValue;
using sqlite::RootRowId;
using sqlite::Statement;

// Not zero, because the calls that open or create a key set their result to 0 until they succeed.
constexpr RegistryApi::Key kFirstHandle = 0x100;
constexpr std::uint32_t kFullAccess = 0xF003F;

// Splits a key path at "\"; an empty path is the key itself. Answers false for a path with an
// empty component (a leading, doubled or trailing "\").
bool SplitKeyPath(const std::string& path, std::vector<std::string>& components) {
    components.clear();
    if (path.empty()) {
        return true;
    }
    // For "A\B", the first pass finds the separator at 1 and takes "A"; the second starts at 2,
    // finds none and takes "B". For "A\", the second pass starts at the very end of the text,
    // where substr gives an empty component, and the path is refused.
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

}  // namespace

// Codes that concern the call rather than the file, such as kErrorInvalidParameter, have no case
// of their own and read "failed with error 87".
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
        // Unlike sqlite3_close, the v2 form accepts a connection with statements still unfinished
        // and releases it when the last of them is finalized.
        sqlite3_close_v2(m_db);
    }
}

bool SqliteRegistry::Resolve(Key key, OpenKey& found) const {
    // Root keys need no opening and are not in m_handles: their row id is computed and they carry
    // full rights. `found` is left untouched when the answer is false.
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
    // Opening one key twice gives two handles, each with its own rights and closed on its own.
    m_handles[handle] = {id, access};
    return handle;
}

// Walks down one level per component, each row found becoming the parent of the next look-up: from
// row 2, the path "A\B" looks for "a" under 2, then for "b" under the row of "a". A missing
// component is no error: the answer is success with `found` false, and `id` stays at the deepest
// key reached. On an error `found` is still true, so callers must check the answer first. m_db
// must be connected.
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
    // An empty path gives a second handle to the same key, with the rights asked for here, without
    // touching the file.
    if (path.empty()) {
        result = NewHandle(parent.id, access);
        return kErrorSuccess;
    }
    // With nothing stored yet this answers kErrorFileNotFound, the same as for a key missing from
    // an existing store.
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
    // With a buffer, `size` must tell how much it holds; without one, both pointers may be null,
    // which only asks whether the value exists.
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
    // The type is given even when the buffer then proves too small.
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
    // `size` carries the buffer's capacity in and the value's length out. For a value of 10 bytes
    // and a buffer of 4, it becomes 10, the buffer stays as it was, and the caller can try again
    // with enough room.
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    // The data pointer of an empty vector may be null, which memcpy does not allow even for a
    // length of 0.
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
    // Stays true for an empty path, which opens the parent itself and needs no look-up.
    bool found = true;
    if (!path.empty()) {
        std::int32_t answer = ConnectToStoredKeys();
        if (answer == kErrorSuccess) {
            answer = FindKey(parent.id, path, id, found);
        } else {
            // FindKey has not run on this branch, so the initial true must be taken back or a
            // missing key would be reported as opened.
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

    // The right to create is asked for only once something has to be created; an existing key
    // opens without it.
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
        // Existing components are stepped through and missing ones inserted. If "A" is row 8 and
        // the largest id, "A\B\C" adds "B" as row 9 under 8 and "C" as row 10 under 9. A failure
        // part way rolls back the whole path, so no half of it remains.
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
            // The name is kept as the caller spelled it; only the folded form beside it is used
            // for finding.
            insert.BindBytes(2, component);
            insert.BindBytes(3, Folded(component));
            code = insert.Step();
            if (code != SQLITE_DONE) {
                return ErrorForSqlite(code);
            }
            // Must be read before any other insert on this connection, as it becomes the parent of
            // the next component.
            id = sqlite3_last_insert_rowid(m_db);
            created = true;
        }
        return kErrorSuccess;
    });
    if (answer != kErrorSuccess) {
        return answer;
    }
    m_schemaSeen = true;
    // One new component is enough to count as created. If another process made the whole path in
    // the meantime, the key counts as opened.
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
    // Null data with size 0 is allowed and stores an empty value.
    if (data == nullptr && size > 0) {
        return kErrorInvalidParameter;
    }
    std::int32_t answer = ConnectForWriting();
    if (answer != kErrorSuccess) {
        return answer;
    }
    // A value set straight on a root key can be the first write of all: CreateSchema has added the
    // root's row earlier in the same transaction.
    answer = InWriteTransaction(m_db, m_schemaSeen, [&]() -> std::int32_t {
        Statement store(m_db, kStoreValue);
        store.BindInteger(1, open.id);
        store.BindBytes(2, valueName);
        store.BindBytes(3, Folded(valueName));
        store.BindInteger(4, type);
        store.BindBytes(5, data, size);
        const int code = store.Step();
        // An answer other than success makes InWriteTransaction skip the commit and roll back.
        return code == SQLITE_DONE ? kErrorSuccess : ErrorForSqlite(code);
    });
    if (answer == kErrorSuccess) {
        m_schemaSeen = true;
    }
    return answer;
}

std::int32_t SqliteRegistry::RegCloseKey(Key key) {
    // Root keys hold no entry to remove, so closing one succeeds however often it is done.
    if (IsRoot(key)) {
        return kErrorSuccess;
    }
    // Handle numbers count up and are not handed out again, so a second close of the same handle
    // finds nothing and is refused instead of closing another key.
    if (m_handles.erase(key) == 0) {
        return kErrorInvalidHandle;
    }
    return kErrorSuccess;
}

}  // namespace host
