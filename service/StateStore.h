#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Sqlite.h"

namespace svc {

// The stand-in's state on disk: one SQLite file in a data folder, written as
// rows of a few tables. The service hands over all its rows after every
// request; the store writes what changed since the last save, in one
// transaction, before the reply leaves. Used under the state's lock only.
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
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "state.sqlite";

    // Opens (or creates) DIR/state.sqlite and takes the folder for this
    // process; null with the reason when it cannot.
    static std::unique_ptr<StateStore> open(const std::string& dir, std::string& error);
    ~StateStore();

    // Whether the file holds a saved state (else the service saves its fixtures).
    bool hasState() const { return hasState_; }
    // Every table's rows, as saved.
    const Tables& saved() const { return saved_; }
    // Writes the difference to the last save in one transaction; false (with
    // nothing written) when it fails.
    bool save(const Tables& current, std::string& error);

    static std::string keyOf(const TableSpec& spec, const Row& row);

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
