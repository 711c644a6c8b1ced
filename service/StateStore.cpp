/*
 * Keeps service state in a SQLite file inside a data folder, which a process holds through an
 * exclusive flock on a lock file so that no second process can open the same folder. open creates
 * the folder, takes the lock, opens the database, brings older layouts up to date, creates the
 * schema's tables and loads every table into memory. Each loaded row is keyed by a string built
 * from its key columns. Callers gather writes, erases and whole-table clears in a Changes, where
 * the last action on a key wins, and save applies them in one transaction in that fixed order:
 * clears, then erases, then writes. The first successful save also stamps the schema version into
 * meta, and that stamp is what marks the file as holding state.
 */
#include "service/StateStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace svc {

namespace {

constexpr const char* kLockName = "lock";

// Joins the first `count` column names with `separator`, adding `suffix` to each. For example, the
// bank_cards key with " AND " and " = ?" gives "user_id = ? AND position = ?".
std::string columnList(const StateStore::TableSpec& spec, size_t count, const char* separator,
                       const char* suffix = "") {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += separator;
        out += std::string(spec.columns[i].name) + suffix;
    }
    return out;
}

// For example, 3 gives "?, ?, ?".
std::string placeholders(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
    return out;
}

std::string message(const fnd::Error& e) { return e.localizedDescription(); }

} // namespace

// Column order here is the order of values in every Row. The last number says how many leading
// columns form the primary key, so bank_cards is keyed by (user_id, position).
const std::vector<StateStore::TableSpec>& StateStore::schema() {
    static const std::vector<TableSpec> tables = {
        {"users",
         {{"user_id", "TEXT"}, {"position", "INTEGER"}, {"user_name", "TEXT"}, {"phone", "TEXT"},
          {"password_md5", "TEXT"}, {"trade_password_md5", "TEXT"}, {"real_name", "TEXT"}, {"id_number", "TEXT"}},
         1},
        {"bank_cards",
         {{"user_id", "TEXT"}, {"position", "INTEGER"}, {"sname", "TEXT"}, {"channel_id", "INTEGER"},
          {"channel_no", "TEXT"}, {"card_no", "TEXT"}, {"tail_no", "TEXT"}, {"pay_type", "TEXT"},
          {"channel_status", "INTEGER"}, {"phone", "TEXT"}},
         2},
        {"sessions",
         {{"position", "INTEGER"}, {"user_id", "TEXT"}, {"login_token", "TEXT"}, {"access_token", "TEXT"},
          {"purse", "TEXT"}, {"purse_id", "TEXT"}, {"purse_sign", "TEXT"}, {"purse_timestamp", "TEXT"},
          {"login_expires", "REAL"}, {"access_expires", "REAL"}, {"purse_expires", "REAL"},
          {"phone_verified", "INTEGER"}},
         1},
        {"sms_codes", {{"phone", "TEXT"}, {"code_type", "INTEGER"}, {"code", "TEXT"}, {"expires", "REAL"}}, 2},
        {"last_sms_codes", {{"phone", "TEXT"}, {"code", "TEXT"}, {"expires", "REAL"}}, 1},
        {"form_tokens", {{"token", "TEXT"}, {"name", "TEXT"}, {"expires", "REAL"}}, 1},
        {"login_failures", {{"login_id", "TEXT"}, {"failures", "INTEGER"}, {"expires", "REAL"}}, 1},
        {"quotas", {{"product_id", "TEXT"}, {"remaining_cents", "INTEGER"}}, 1},
        {"asset_changes", {{"user_id", "TEXT"}, {"figure", "TEXT"}, {"cents", "INTEGER"}}, 2},
        {"orders",
         {{"order_no", "TEXT"}, {"user_id", "TEXT"}, {"kind", "TEXT"}, {"product", "TEXT"}, {"product_name", "TEXT"},
          {"cents", "INTEGER"}, {"card_tail", "TEXT"}, {"time", "REAL"}},
         1},
        {"risk_levels", {{"user_id", "TEXT"}, {"level", "INTEGER"}, {"description", "TEXT"}, {"score", "INTEGER"}}, 1},
        {"trade_password_failures", {{"user_id", "TEXT"}, {"failures", "INTEGER"}, {"locked_until", "REAL"}}, 1},
        {"h5_sessions",
         {{"id", "TEXT"}, {"user_id", "TEXT"}, {"login_token", "TEXT"}, {"access_token", "TEXT"}, {"purse", "TEXT"},
          {"expires", "REAL"}},
         1},
        {"spent_submit_tokens", {{"signature", "TEXT"}, {"order_no", "TEXT"}, {"expires", "REAL"}}, 1},
        {"signing_keys", {{"name", "TEXT"}, {"key_hex", "TEXT"}}, 1},
    };
    return tables;
}

// A linear search that returns nullptr for an unknown name. write and erase dereference the
// result, so they need a table named here.
const StateStore::TableSpec* StateStore::spec(const std::string& table) {
    for (const auto& spec : schema())
        if (table == spec.name) return &spec;
    return nullptr;
}

// A write cancels any pending erase of the same key and replaces an earlier write.
void StateStore::Changes::write(const std::string& table, Row row) {
    const std::string key = keyOf(*spec(table), row);
    erased[table].erase(key);
    written[table][key] = std::move(row);
}

// An erase cancels any pending write of the same key. The row is cut down to its key columns,
// because the DELETE binds only those, so callers may pass either a full row or just its key.
void StateStore::Changes::erase(const std::string& table, Row row) {
    const std::string key = keyOf(*spec(table), row);
    written[table].erase(key);
    row.resize(spec(table)->keyColumns);
    erased[table][key] = std::move(row);
}

// Pending rows for the table are dropped. Writes added after the clear still apply, because save
// runs deletes before writes.
void StateStore::Changes::clear(const std::string& table) {
    cleared.insert(table);
    written.erase(table);
    erased.erase(table);
}

void StateStore::Changes::merge(Changes other) {
    cleared.merge(other.cleared);
    for (auto& [table, rows] : other.written) written[table].merge(rows);
    for (auto& [table, rows] : other.erased) erased[table].merge(rows);
}

// Integer columns become decimal text and other columns their text, each followed by the 0x1f
// separator. For example, ("u1", 2) gives "u1\x1f2\x1f". A row shorter than the key contributes
// only what it has.
std::string StateStore::keyOf(const TableSpec& spec, const Row& row) {
    std::string key;
    for (size_t i = 0; i < spec.keyColumns && i < row.size(); ++i) {
        const auto& v = row[i];
        key += v.type() == fnd::SqlValue::Type::Integer ? std::to_string(v.integer()) : v.text();
        key += '\x1f';
    }
    return key;
}

// A missing table reads as a static empty one, so the lookup never inserts into `tables`.
const StateStore::Table& StateStore::table(const Tables& tables, const char* name) {
    static const Table kEmpty;
    auto it = tables.find(name);
    return it == tables.end() ? kEmpty : it->second;
}

std::unique_ptr<StateStore> StateStore::open(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        error = "cannot make the data folder " + dir;
        return nullptr;
    }
    // Passwords' hashes and tokens: for this user only.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string lockPath = (fs::path(dir) / kLockName).string();
    // O_CLOEXEC keeps the lock file's descriptor out of processes started by exec.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = "cannot open " + lockPath + ": " + std::strerror(errno);
        return nullptr;
    }
    // LOCK_NB makes a second opener fail at once instead of waiting. The lock lasts as long as
    // this descriptor stays open.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        error = "the data folder " + dir + " is in use by another stand-in";
        return nullptr;
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    fnd::Error openError;
    auto db = fnd::Sqlite::open(path, &openError);
    if (!db) {
        ::close(lockFd);
        error = "cannot open " + path + ": " + message(openError);
        return nullptr;
    }
    ::chmod(path.c_str(), 0600);
    // From here the store owns lockFd, so the destructor closes it if preparing or loading fails.
    std::unique_ptr<StateStore> store(new StateStore(std::move(db), lockFd));
    if (!store->prepareSchema(error) || !store->loadAll(error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return store;
}

StateStore::~StateStore() {
    // The database is closed before the lock is released, so no other process can take the folder
    // while the file is still open.
    db_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool StateStore::prepareSchema(std::string& error) {
    fnd::Error e;
    // A commit is in the file once it returns: a killed process loses nothing
    // it answered as done (a power cut may lose the last few).
    if (!db_->execute("PRAGMA journal_mode=WAL", {}, &e) || !db_->execute("PRAGMA synchronous=NORMAL", {}, &e) ||
        !db_->execute("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)", {}, &e)) {
        error = message(e);
        return false;
    }
    std::string version;
    // The callback returns false to stop after the first row. When no row exists, `version` stays
    // empty.
    if (!db_->query("SELECT value FROM meta WHERE key = ?", {"schema"},
                    [&](const fnd::Sqlite::Statement& row) {
                        version = row.text(0);
                        return false;
                    },
                    &e)) {
        error = message(e);
        return false;
    }
    // An empty version means the file was never stamped, which is accepted. Any other version is
    // refused rather than read.
    if (!version.empty() && version != std::to_string(kSchemaVersion)) {
        error = "state of schema " + version + ", this stand-in reads " + std::to_string(kSchemaVersion);
        return false;
    }
    // Tells save whether the schema stamp still has to be written.
    hasState_ = !version.empty();
    // All removals, migrations and creations run in one transaction.
    const bool created = db_->transaction(
        [&] {
            // Earlier layouts of the trade-password count (per login), of
            // the page sessions (not bound to the session fields) and of the
            // submit tokens (a row per page view): their rows mean nothing now.
            for (const char* old : {"trade_failures", "page_sessions", "submit_tokens"})
                if (!db_->execute(std::string("DROP TABLE IF EXISTS ") + old, {}, &e)) return false;
            // Whether `table` is there without an "expires" column (an earlier layout).
            auto untimed = [&](const char* table, bool& result) {
                return db_->query(std::string("SELECT COUNT(*), COUNT(*) FILTER (WHERE name = 'expires') FROM "
                                              "pragma_table_info('") + table + "')",
                                  {},
                                  [&](const fnd::Sqlite::Statement& row) {
                                      result = row.integer(0) > 0 && row.integer(1) == 0;
                                      return false;
                                  },
                                  &e);
            };
            // Failed logins kept without the time they stop counting: they count no more.
            bool untimedFailures = false;
            if (!untimed("login_failures", untimedFailures)) return false;
            // The dropped table is created again, empty, by the loop below.
            if (untimedFailures && !db_->execute("DROP TABLE IF EXISTS login_failures", {}, &e)) return false;
            // Last codes kept for good: each now goes with the code sent to its phone (at the start, when none is good).
            bool untimedLastCodes = false;
            if (!untimed("last_sms_codes", untimedLastCodes)) return false;
            if (untimedLastCodes &&
                (!db_->execute("ALTER TABLE last_sms_codes ADD COLUMN expires REAL NOT NULL DEFAULT 0", {}, &e) ||
                 !db_->execute("UPDATE last_sms_codes SET expires = COALESCE((SELECT MAX(expires) FROM sms_codes "
                               "WHERE sms_codes.phone = last_sms_codes.phone), 0)",
                               {}, &e)))
                return false;
            // Every column is NOT NULL, and the primary key is the first keyColumns columns,
            // matching keyOf.
            for (const auto& spec : schema()) {
                std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + spec.name + " (";
                for (size_t i = 0; i < spec.columns.size(); ++i)
                    sql += std::string(i ? ", " : "") + spec.columns[i].name + " " + spec.columns[i].type + " NOT NULL";
                sql += ", PRIMARY KEY (" + columnList(spec, spec.keyColumns, ", ") + "))";
                if (!db_->execute(sql, {}, &e)) return false;
            }
            return true;
        },
        &e);
    if (!created) error = message(e);
    return created;
}

// Columns are read in schema order according to their declared type, so loaded rows have the same
// layout and keys as the rows in Changes.
bool StateStore::loadAll(std::string& error) {
    fnd::Error e;
    for (const auto& spec : schema()) {
        Table& table = saved_[spec.name];
        const std::string sql = "SELECT " + columnList(spec, spec.columns.size(), ", ") + " FROM " + spec.name;
        const bool ok = db_->query(
            sql, {},
            [&](const fnd::Sqlite::Statement& s) {
                Row row;
                for (size_t i = 0; i < spec.columns.size(); ++i) {
                    const std::string type = spec.columns[i].type;
                    const int index = static_cast<int>(i);
                    if (type == "INTEGER") row.emplace_back(s.integer(index));
                    else if (type == "REAL") row.emplace_back(s.real(index));
                    else row.emplace_back(s.text(index));
                }
                table[keyOf(spec, row)] = std::move(row);
                return true;
            },
            &e);
        if (!ok) {
            error = message(e);
            return false;
        }
    }
    return true;
}

bool StateStore::save(const Changes& changes, std::string& error) {
    // Nothing is run for empty changes, but only once the file is stamped. Until then even an
    // empty save runs so that the version gets written.
    if (hasState_ && changes.empty()) return true;
    fnd::Error e;
    auto insert = [](const TableSpec& spec) {
        return std::string("INSERT OR REPLACE INTO ") + spec.name + " (" + columnList(spec, spec.columns.size(), ", ") +
               ") VALUES (" + placeholders(spec.columns.size()) + ")";
    };
    auto erase = [](const TableSpec& spec) {
        return std::string("DELETE FROM ") + spec.name + " WHERE " + columnList(spec, spec.keyColumns, " AND ", " = ?");
    };
    auto keyPart = [](const TableSpec& spec, const Row& row) {
        // Takes the leading key columns, clamped to the row's length.
        return Row(row.begin(), row.begin() + static_cast<long>(std::min(spec.keyColumns, row.size())));
    };
    const bool ok = db_->transaction(
        [&] {
            // Unknown table names are skipped. Clearing first lets writes queued after a clear
            // survive.
            for (const auto& name : changes.cleared)
                if (spec(name) && !db_->execute("DELETE FROM " + name, {}, &e)) return false;
            for (const auto& [name, rows] : changes.erased)
                if (const TableSpec* spec = StateStore::spec(name))
                    for (const auto& [key, row] : rows)
                        if (!db_->execute(erase(*spec), keyPart(*spec, row), &e)) return false;
            for (const auto& [name, rows] : changes.written)
                if (const TableSpec* spec = StateStore::spec(name))
                    for (const auto& [key, row] : rows)
                        if (!db_->execute(insert(*spec), row, &e)) return false;
            // The stamp goes in the same transaction as the first data, so the version and those
            // rows are written together.
            if (!hasState_)
                return db_->execute("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)",
                                    {"schema", std::to_string(kSchemaVersion)}, &e);
            return true;
        },
        &e);
    if (!ok) {
        error = message(e);
        return false;
    }
    // hasState_ changes only after success, so a failed first save tries the stamp again next
    // time.
    hasState_ = true;
    return true;
}

} // namespace svc
