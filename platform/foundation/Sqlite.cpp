/*
 * Wraps one SQLite connection and its prepared statements. open creates the parent folders and the
 * file. prepareImpl compiles a single statement, checks its parameter count and binds the values,
 * and execute and query step that statement to its end, copying its error out. A Statement owns
 * its sqlite3_stmt and finalizes it on destruction, but it shares the connection's raw handle, so
 * statements must be gone before close. Failures come back as false or an empty optional, with
 * details through an optional Error pointer.
 */
#include "platform/foundation/Sqlite.h"

#include <filesystem>

#include <sqlite3.h>

namespace fnd {

namespace {

// Every Error out-parameter is optional; a null pointer just drops the error.
void setError(Error* out, Error e) {
    if (out) *out = std::move(e);
}

Error notOpen() { return Error(sqlite_error::kDomain, sqlite_error::kNotOpen, "database is not open"); }

} // namespace

// ---- Sqlite

std::unique_ptr<Sqlite> Sqlite::open(const std::string& path, Error* error) {
    // Folder creation failures are swallowed in ec; sqlite3_open_v2 then reports the real problem.
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's per-connection locking, so a connection must stay on one thread.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A handle can come back even on failure. Its message is more specific than the bare code
        // string, and the handle still has to be closed.
        setError(error, Error(sqlite_error::kDomain, rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    // With extended codes off, Error codes are the primary result codes such as SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    // Waits up to 2000 ms on a lock held by another connection before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    return std::unique_ptr<Sqlite>(new Sqlite(path, db));
}

Sqlite::~Sqlite() { close(); }

void Sqlite::close() {
    if (!db_) return;
    // close_v2 defers the real close if a statement is still alive.
    sqlite3_close_v2(db_);
    // Clearing the handle makes close idempotent, so the destructor after an explicit close does
    // nothing.
    db_ = nullptr;
}

Error Sqlite::errorFromDb(int code) const {
    return Error(sqlite_error::kDomain, code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

std::optional<Sqlite::Statement> Sqlite::prepare(const std::string& sql, std::initializer_list<SqlValue> values,
                                                 Error* error) {
    // An empty list means the values get bound later, so the count check only applies when values
    // are given.
    return prepareImpl(sql, std::vector<SqlValue>(values), values.size() != 0, error);
}

std::optional<Sqlite::Statement> Sqlite::prepare(const std::string& sql, const std::vector<SqlValue>& values,
                                                 Error* error) {
    return prepareImpl(sql, values, !values.empty(), error);
}

std::optional<Sqlite::Statement> Sqlite::prepareImpl(const std::string& sql, const std::vector<SqlValue>& values,
                                                     bool exactCount, Error* error) {
    if (!db_) {
        setError(error, notOpen());
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Passing the length lets tail point just past the first statement, which the loop below
    // inspects.
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setError(error, errorFromDb(rc));
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    // Text holding only whitespace or comments compiles with SQLITE_OK but no statement.
    if (!stmt) {
        setError(error, Error(sqlite_error::kDomain, SQLITE_MISUSE, "empty statement"));
        return std::nullopt;
    }
    // Wrapping stmt here means every early return below finalizes it through Statement's
    // destructor.
    Statement s(db_, stmt);
    // One statement per call: a second one in the text would be silently dropped.
    for (const char* p = tail; p && *p; ++p) {
        // Only whitespace and semicolons may follow. "SELECT 1; " passes, but "SELECT 1; -- x"
        // fails because the comment's first character is not skipped.
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') continue;
        setError(error, Error(sqlite_error::kDomain, SQLITE_MISUSE, "more than one statement"));
        return std::nullopt;
    }
    // For example, "VALUES (?, ?)" given one value fails with "statement takes 2 values, got 1".
    if (exactCount && static_cast<int>(values.size()) != s.parameterCount()) {
        setError(error, Error(sqlite_error::kDomain, SQLITE_RANGE,
                              "statement takes " + std::to_string(s.parameterCount()) + " values, got " +
                                  std::to_string(values.size())));
        return std::nullopt;
    }
    if (!s.bindAll(values)) {
        setError(error, *s.error());
        return std::nullopt;
    }
    return s;
}

bool Sqlite::execute(const std::string& sql, std::initializer_list<SqlValue> values, Error* error) {
    return execute(sql, std::vector<SqlValue>(values), error);
}

bool Sqlite::execute(const std::string& sql, const std::vector<SqlValue>& values, Error* error) {
    // Unlike prepare, the count is always exact here, so a statement with parameters and no values
    // fails.
    auto stmt = prepareImpl(sql, values, true, error);
    if (!stmt) return false;
    // Rows are thrown away. step returns false both at the end and on an error, and error() tells
    // which.
    while (stmt->step()) {
    }
    if (stmt->error()) {
        setError(error, *stmt->error());
        return false;
    }
    return true;
}

bool Sqlite::query(const std::string& sql, std::initializer_list<SqlValue> values,
                   const std::function<bool(const Statement&)>& onRow, Error* error) {
    auto stmt = prepareImpl(sql, std::vector<SqlValue>(values), true, error);
    if (!stmt) return false;
    // A null onRow steps through every row. Stopping early counts as success, and the statement is
    // finalized when it leaves scope.
    while (stmt->step())
        if (onRow && !onRow(*stmt)) return true;
    if (stmt->error()) {
        setError(error, *stmt->error());
        return false;
    }
    return true;
}

int64_t Sqlite::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int Sqlite::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

std::string Sqlite::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "database is not open"; }

int Sqlite::lastErrorCode() const { return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE; }

bool Sqlite::begin(Error* error) { return execute("BEGIN", {}, error); }

bool Sqlite::commit(Error* error) { return execute("COMMIT", {}, error); }

bool Sqlite::rollback(Error* error) { return execute("ROLLBACK", {}, error); }

// SQLite leaves autocommit mode while a transaction is open.
bool Sqlite::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

bool Sqlite::transaction(const std::function<bool()>& body, Error* error) {
    if (!begin(error)) return false;
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        // The rollback's own error is discarded so the original exception reaches the caller.
        if (inTransaction()) rollback();
        throw;
    }
    // When COMMIT fails, commit has already filled error, and the still-open transaction is rolled
    // back below.
    if (ok && commit(error)) return true;
    // A body returning false gets its own SQLITE_ABORT error, since no SQLite call failed.
    if (!ok) setError(error, Error(sqlite_error::kDomain, SQLITE_ABORT, "transaction rolled back"));
    // The check skips the rollback when body already ended the transaction itself.
    if (inTransaction()) rollback();
    return false;
}

// ---- Statement

Sqlite::Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), done_(other.done_), hasRow_(other.hasRow_), error_(std::move(other.error_)) {
    // Clearing stmt_ alone is enough: finalizing a null statement does nothing in SQLite.
    other.stmt_ = nullptr;
}

Sqlite::Statement& Sqlite::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before this one takes over the other's.
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        done_ = other.done_;
        hasRow_ = other.hasRow_;
        error_ = std::move(other.error_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Sqlite::Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Sqlite::Statement::bind(int index, const SqlValue& value) {
    // The MISUSE default stays only if the type matches no case.
    int rc = SQLITE_MISUSE;
    switch (value.type()) {
    case SqlValue::Type::Null: rc = sqlite3_bind_null(stmt_, index); break;
    case SqlValue::Type::Integer: rc = sqlite3_bind_int64(stmt_, index, value.integer()); break;
    case SqlValue::Type::Real: rc = sqlite3_bind_double(stmt_, index, value.real()); break;
    case SqlValue::Type::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be destroyed right after the
        // call.
        rc = sqlite3_bind_text64(stmt_, index, value.text().data(), value.text().size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) {
        // sqlite3_errstr describes the code alone, not the connection's last message.
        error_ = Error(sqlite_error::kDomain, rc, sqlite3_errstr(rc));
        return false;
    }
    return true;
}

bool Sqlite::Statement::bind(const std::string& name, const SqlValue& value) {
    int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
    // SQLite returns 0 when no parameter has that exact name, prefix included.
    if (index == 0) {
        error_ = Error(sqlite_error::kDomain, SQLITE_RANGE, "no parameter named " + name);
        return false;
    }
    return bind(index, value);
}

bool Sqlite::Statement::bindAll(const std::vector<SqlValue>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (!bind(static_cast<int>(i) + 1, values[i])) return false;
    return true;
}

int Sqlite::Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

void Sqlite::Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing done_ lets step call sqlite3_step again after the end or an error.
    done_ = false;
    hasRow_ = false;
    error_.reset();
}

void Sqlite::Statement::clearBindings() { sqlite3_clear_bindings(stmt_); }

bool Sqlite::Statement::step() {
    // Once done_ is set, step keeps returning false without touching SQLite until reset.
    if (done_ || !stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    done_ = true;
    // SQLITE_DONE is the normal end; any other code is kept as the error, with the connection's
    // message.
    if (rc != SQLITE_DONE) error_ = Error(sqlite_error::kDomain, rc, sqlite3_errmsg(db_));
    return false;
}

int Sqlite::Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Sqlite::Statement::columnName(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return name ? name : "";
}

int Sqlite::Statement::columnIndex(std::string_view name) const {
    int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(stmt_, i);
        // Exact, case-sensitive match, and the first column with the name wins. The -1 for no
        // match makes every getter return its empty value.
        if (c && name == c) return i;
    }
    return -1;
}

// Columns are readable only while a row is current, so before the first step or after the end
// every getter gives 0, empty or null.
bool Sqlite::Statement::validColumn(int index) const { return hasRow_ && index >= 0 && index < columnCount(); }

bool Sqlite::Statement::isNull(int index) const {
    return !validColumn(index) || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

bool Sqlite::Statement::isBlob(int index) const {
    return validColumn(index) && sqlite3_column_type(stmt_, index) == SQLITE_BLOB;
}

int64_t Sqlite::Statement::integer(int index) const {
    return validColumn(index) ? sqlite3_column_int64(stmt_, index) : 0;
}

double Sqlite::Statement::real(int index) const { return validColumn(index) ? sqlite3_column_double(stmt_, index) : 0; }

std::string Sqlite::Statement::text(int index) const {
    if (!validColumn(index)) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, index);
    int n = sqlite3_column_bytes(stmt_, index);
    // The length is read after the text call, so text with embedded zero bytes is kept whole.
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

SqlValue Sqlite::Statement::value(int index) const {
    if (!validColumn(index)) return {};
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER: return SqlValue(integer(index));
    case SQLITE_FLOAT: return SqlValue(real(index));
    case SQLITE_NULL: return {};
    // Blobs fall into the default case and come back as Text holding their raw bytes.
    default: return SqlValue(text(index));
    }
}

std::vector<std::pair<std::string, SqlValue>> Sqlite::Statement::row() const {
    std::vector<std::pair<std::string, SqlValue>> out;
    int n = columnCount();
    // Names are taken as SQLite reports them, so duplicate column names appear twice.
    for (int i = 0; i < n; ++i) out.emplace_back(columnName(i), value(i));
    return out;
}

} // namespace fnd
