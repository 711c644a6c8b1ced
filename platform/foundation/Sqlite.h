#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fnd {

namespace sqlite_error {
inline constexpr const char* kDomain = "SQLiteErrorDomain";
// Codes are SQLite's result codes; these are our own, outside its range.
inline constexpr long kNotOpen = -1;
inline constexpr long kNoSuchColumn = -2;
} // namespace sqlite_error

// One value bound to, or read from, a statement: null, integer, real or text.
class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral T>
    SqlValue(T v) : type_(Type::Integer), integer_(static_cast<int64_t>(v)) {}
    SqlValue(double v) : type_(Type::Real), real_(v) {}
    SqlValue(float v) : type_(Type::Real), real_(v) {}
    SqlValue(std::string v) : type_(Type::Text), text_(std::move(v)) {}
    SqlValue(const char* v) : type_(v ? Type::Text : Type::Null), text_(v ? v : "") {}
    SqlValue(std::string_view v) : type_(Type::Text), text_(v) {}
    template <class T>
    SqlValue(const std::optional<T>& v) : SqlValue(v ? SqlValue(*v) : SqlValue()) {}

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    int64_t integer() const { return integer_; }
    double real() const { return real_; }
    const std::string& text() const { return text_; }

    bool operator==(const SqlValue&) const = default;

private:
    Type type_ = Type::Null;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
};

// A connection to one SQLite database file. Values always travel as bound
// parameters ("?" or ":name"); nothing is pasted into statement text.
// Not shared between threads: use a connection on the thread that opened it.
class Sqlite {
public:
    class Statement;

    // Opens the file, creating it (and missing parent folders) when absent.
    static std::unique_ptr<Sqlite> open(const std::string& path, Error* error = nullptr);
    ~Sqlite();
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    const std::string& path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // Statements made from this connection must be gone before it closes.
    void close();

    // Prepares one statement and binds the values to its parameters in order;
    // with no values the parameters stay null until bound by index or name.
    std::optional<Statement> prepare(const std::string& sql, std::initializer_list<SqlValue> values = {},
                                     Error* error = nullptr);
    std::optional<Statement> prepare(const std::string& sql, const std::vector<SqlValue>& values,
                                     Error* error = nullptr);
    // Runs one statement to its end (rows, if any, are skipped); the values
    // must match its parameters one for one.
    bool execute(const std::string& sql, std::initializer_list<SqlValue> values = {}, Error* error = nullptr);
    bool execute(const std::string& sql, const std::vector<SqlValue>& values, Error* error = nullptr);
    // Runs a query; onRow sees each row in turn and returns false to stop early.
    bool query(const std::string& sql, std::initializer_list<SqlValue> values,
               const std::function<bool(const Statement&)>& onRow, Error* error = nullptr);

    int64_t lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    std::string lastErrorMessage() const;
    int lastErrorCode() const;

    bool begin(Error* error = nullptr);
    bool commit(Error* error = nullptr);
    bool rollback(Error* error = nullptr);
    bool inTransaction() const;
    // Runs body in a transaction: commits when it returns true, else rolls back.
    bool transaction(const std::function<bool()>& body, Error* error = nullptr);

private:
    Sqlite(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}
    Error errorFromDb(int code) const;
    std::optional<Statement> prepareImpl(const std::string& sql, const std::vector<SqlValue>& values,
                                         bool exactCount, Error* error);

    std::string path_;
    sqlite3* db_ = nullptr;
};

// A prepared statement; it is also the current row while step() returns true.
class Sqlite::Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // Parameters are numbered from 1; names include their prefix (":id").
    bool bind(int index, const SqlValue& value);
    bool bind(const std::string& name, const SqlValue& value);
    bool bindAll(const std::vector<SqlValue>& values);
    int parameterCount() const;
    // Back to before the first row, bindings kept; clearBindings sets them to null.
    void reset();
    void clearBindings();

    // Advances to the next row: true when there is one. False at the end or on
    // an error; then error() tells which.
    bool step();
    bool done() const { return done_; }
    const std::optional<Error>& error() const { return error_; }

    int columnCount() const;
    std::string columnName(int index) const;
    // The index of a result column by name, or -1.
    int columnIndex(std::string_view name) const;

    // Typed getters convert as SQLite does (an integer read as text is its
    // digits). A column that is absent reads as null.
    bool isNull(int index) const;
    // Stored as bytes rather than text or a number (text() gives them raw).
    bool isBlob(int index) const;
    int64_t integer(int index) const;
    double real(int index) const;
    std::string text(int index) const;
    SqlValue value(int index) const;

    bool isNull(std::string_view name) const { return isNull(columnIndex(name)); }
    bool isBlob(std::string_view name) const { return isBlob(columnIndex(name)); }
    int64_t integer(std::string_view name) const { return integer(columnIndex(name)); }
    double real(std::string_view name) const { return real(columnIndex(name)); }
    std::string text(std::string_view name) const { return text(columnIndex(name)); }
    SqlValue value(std::string_view name) const { return value(columnIndex(name)); }

    // The whole current row by column name.
    std::vector<std::pair<std::string, SqlValue>> row() const;

private:
    friend class Sqlite;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    bool validColumn(int index) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
    bool hasRow_ = false;
    std::optional<Error> error_;
};

} // namespace fnd
