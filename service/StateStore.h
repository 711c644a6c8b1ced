#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Sqlite.h"

namespace svc {

// The stand-in's state on disk: one SQLite file in a data folder, written as
// rows of a few tables. After every request the service hands over the rows
// it changed, written in one transaction before the reply leaves. Used under
// the state's lock only.
class StateStore {
public:
    using Row = std::vector<fnd::SqlValue>;
    // Rows by their key (the first key columns, joined).
    using Table = std::map<std::string, Row>;
    using Tables = std::map<std::string, Table>;

    struct Column {
        const char* name;
        const char* type;  // TEXT, INTEGER or REAL
    };
    struct TableSpec {
        const char* name;
        std::vector<Column> columns;
        size_t keyColumns;  // the first ones
    };
    static const std::vector<TableSpec>& schema();
    static const TableSpec* spec(const std::string& table);

    // Rows a request changed.
    struct Changes {
        std::set<std::string> cleared;        // tables emptied before the rows below
        std::map<std::string, Table> written;  // rows put (new or replaced)
        std::map<std::string, Table> erased;   // rows removed (their key columns suffice)
        bool empty() const { return cleared.empty() && written.empty() && erased.empty(); }
        void write(const std::string& table, Row row);
        void erase(const std::string& table, Row row);
        void clear(const std::string& table);
        // Takes in the changes of other tables.
        void merge(Changes other);
    };
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "state.sqlite";

    // Opens (or creates) DIR/state.sqlite and takes the folder for this
    // process; null with the reason when it cannot.
    static std::unique_ptr<StateStore> open(const std::string& dir, std::string& error);
    ~StateStore();

    // Whether the file holds a saved state (else the service saves its fixtures).
    bool hasState() const { return hasState_; }
    // Every table's rows as the file held them at the start, handed over once.
    Tables takeSaved() { return std::exchange(saved_, {}); }
    // Writes the changes in one transaction; false (with nothing written)
    // when it fails.
    bool save(const Changes& changes, std::string& error);

    static std::string keyOf(const TableSpec& spec, const Row& row);
    // A table of `tables`, empty when it has none.
    static const Table& table(const Tables& tables, const char* name);

private:
    StateStore(std::unique_ptr<fnd::Sqlite> db, int lockFd) : db_(std::move(db)), lockFd_(lockFd) {}
    bool prepareSchema(std::string& error);
    bool loadAll(std::string& error);

    std::unique_ptr<fnd::Sqlite> db_;
    int lockFd_ = -1;
    bool hasState_ = false;
    Tables saved_;
};

} // namespace svc
