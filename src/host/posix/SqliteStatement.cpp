/*
 * Turns the outcome of a statement's first step into one success code: SQLITE_OK from Run,
 * SQLITE_ROW from StepToRow.
 */
#include "SqliteStatement.h"

namespace host::sqlite {

int Run(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    const int code = statement.Step();
    return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
}

int StepToRow(Statement& statement) {
    const int code = statement.Step();
    return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
}

}  // namespace host::sqlite
