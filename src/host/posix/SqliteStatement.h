#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The SQLite calls of the settings store's database. Private to the Linux back ends.
namespace host::sqlite {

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
int Run(sqlite3* db, const char* sql);

// Steps a statement that answers one row: SQLITE_ROW, or its failure; no row counts as damage.
int StepToRow(Statement& statement);

}  // namespace host::sqlite
