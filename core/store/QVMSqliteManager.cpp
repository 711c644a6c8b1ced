#include "core/store/QVMSqliteManager.h"

#include <filesystem>

#include "core/store/QVMNoticeModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Text.h"

namespace {

constexpr const char* kCreateIndex = "CREATE INDEX IF NOT EXISTS 'AdsTableAdID' ON 'AdsTable' ('adID')";
constexpr const char* kSelectById = "SELECT * FROM AdsTable WHERE adID = ?";
constexpr const char* kInsert = "INSERT INTO AdsTable (adID,title,time,content,read,url) values (?,?,?,?,?,?)";
constexpr const char* kMarkRead = "update AdsTable set read = '1' where adID = ?";
constexpr const char* kListAll = "select * from AdsTable order by adID desc";
constexpr const char* kCountUnread = "select count(*) from AdsTable where read = 0";
const std::vector<std::string> kColumns = {"ID", "adID", "title", "time", "content", "read", "url"};

// Text columns hold text (valid UTF-8) or nothing; ids are integers. A row
// written by anything else is not a notice.
bool isNoticeRow(const fnd::Sqlite::Statement& row) {
    if (row.isNull("adID") || row.value("adID").type() != fnd::SqlValue::Type::Integer) return false;
    for (const char* column : {"title", "time", "content", "read", "url"}) {
        // Asked first: reading the bytes as text turns the column's type to text.
        if (row.isBlob(column)) return false;
        const auto type = row.value(column).type();
        if (type == fnd::SqlValue::Type::Null) continue;
        if (type == fnd::SqlValue::Type::Real) return false;
        if (type == fnd::SqlValue::Type::Integer && std::string_view(column) != "read") return false;
        if (type == fnd::SqlValue::Type::Text && !fnd::text::isValidUtf8(row.text(column))) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<QVMSqliteManager> QVMSqliteManager::sharedManager() { return fnd::shared<QVMSqliteManager>(); }

QVMSqliteManager::QVMSqliteManager() { createTables(); }

const std::string& QVMSqliteManager::sqlitePath() {
    std::lock_guard lock(mutex_);
    if (sqlitePath_.empty()) sqlitePath_ = fnd::FileManager::documentsDirectory() + "/QVMSqlite.db";
    return sqlitePath_;
}

std::string QVMSqliteManager::createAdsTable() {
    // Kept exactly: the varchar "read" column is what makes read = 0 match
    // the stored 0 and not the text '1'.
    return "CREATE TABLE IF NOT EXISTS 'AdsTable'    (    'ID' INTEGER primary key autoincrement,    "
           "'adID' INTEGER ,    'title' varchar,    'time' varchar,    'content' varchar,    'read' varchar,    "
           "'url' varchar    )";
}

std::unique_ptr<fnd::Sqlite> QVMSqliteManager::open() {
    fnd::Error error;
    auto db = fnd::Sqlite::open(sqlitePath(), &error);
    if (!db) fnd::logf("open Error %s", error.description.c_str());
    return db;
}

fnd::Sqlite* QVMSqliteManager::connection() {
    // Each operation works on the file the path names now: the connection is
    // kept while that is the file it opened (SQLite itself sees what other
    // connections wrote to it), and made anew when the file was replaced or
    // removed. Opening costs a score of system calls and a read of the schema.
    const fnd::FileIdentity now = fnd::FileManager::identity(sqlitePath());
    if (db_ && !now.sameFileAs(dbFile_)) db_.reset();
    if (!db_) keep(open(), now);
    return db_.get();
}

void QVMSqliteManager::keep(std::unique_ptr<fnd::Sqlite> db, const fnd::FileIdentity& before) {
    db_ = std::move(db);
    // The file as it was before the open: one that replaced it meanwhile shows
    // as another file at the next operation. A file the open made is looked at now.
    if (db_) dbFile_ = before.exists ? before : fnd::FileManager::identity(sqlitePath());
}

bool QVMSqliteManager::isUsable(fnd::Sqlite& db) {
    auto check = db.prepare("PRAGMA integrity_check");
    if (!check || !check->step() || check->text(0) != "ok") return false;
    auto tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    if (!tables) return false;
    while (tables->step())
        if (tables->text(0) != kTableName) return false;
    if (tables->error()) return false;
    auto info = db.prepare("PRAGMA table_info('AdsTable')");
    if (!info) return false;
    std::vector<std::string> columns;
    while (info->step()) columns.push_back(info->text("name"));
    return !info->error() && (columns.empty() || columns == kColumns);
}

std::unique_ptr<fnd::Sqlite> QVMSqliteManager::openChecked() {
    db_.reset();
    auto db = open();
    if (db && isUsable(*db)) return db;
    db.reset();
    // Kept beside, not deleted: the notices come again from the service, the
    // broken file may still tell what broke it.
    namespace fs = std::filesystem;
    const std::string path = sqlitePath();
    std::error_code ec;
    fs::remove_all(path + ".broken", ec);
    fs::rename(path, path + ".broken", ec);
    if (ec) fnd::logf("cannot move the notice store aside: %s", ec.message().c_str());
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(path + suffix, ec);
    fnd::logf("notice store unusable, made anew");
    return open();
}

void QVMSqliteManager::createTables() {
    std::lock_guard lock(mutex_);
    const fnd::FileIdentity before = fnd::FileManager::identity(sqlitePath());
    keep(openChecked(), before);
    fnd::Sqlite* db = db_.get();
    if (!db) return;
    fnd::Error error;
    if (!db->execute(createAdsTable(), {}, &error)) fnd::logf("create table error = %s", error.description.c_str());
    // Every stored notice is looked up by id on each load; without an index
    // that is a scan of the whole table per notice.
    if (!db->execute(kCreateIndex, {}, &error)) fnd::logf("create index error = %s", error.description.c_str());
}

bool QVMSqliteManager::insert(fnd::Sqlite& db, int64_t adID, const std::string& title, const std::string& time,
                              const std::string& content, const fnd::SqlValue& read, const std::string& url) {
    if (db.execute(kInsert, {adID, title, time, content, read, url})) return true;
    fnd::logf("error = %s", db.lastErrorMessage().c_str());
    return false;
}

void QVMSqliteManager::insertAdsWithArray(const Notices& notices, const std::function<void()>& completed) {
    {
        std::lock_guard lock(mutex_);
        fnd::Sqlite* db = notices.empty() ? nullptr : connection();
        if (db) insertAll(*db, notices);
    }
    if (completed) completed();
}

void QVMSqliteManager::insertAll(fnd::Sqlite& db, const Notices& notices) {
    // One transaction and one prepared lookup and insert for the batch; a
    // failed insert is logged and skipped, the others are kept.
    const bool inTransaction = db.begin();
    auto lookup = db.prepare(kSelectById);
    auto insert = db.prepare(kInsert);
    if (lookup && insert) {
        for (const auto& notice : notices) {
            if (!notice || !notice->adId) continue; // without an id it would be stored again on every load
            lookup->reset();
            lookup->bind(1, *notice->adId);
            if (lookup->step()) continue;
            const std::string time = notice->adsBeginTime ? QVMNoticeModel::dateText(*notice->adsBeginTime) : "";
            insert->reset();
            insert->bindAll({*notice->adId, notice->adsTitle, time, notice->adsContent, 0, notice->url});
            insert->step();
            if (insert->error()) fnd::logf("error = %s", db.lastErrorMessage().c_str());
        }
    } else {
        fnd::logf("error = %s", db.lastErrorMessage().c_str());
    }
    lookup.reset();
    insert.reset();
    if (inTransaction && !db.commit()) {
        fnd::logf("error = %s", db.lastErrorMessage().c_str());
        db.rollback();
    }
}

bool QVMSqliteManager::insertTableWithQuery(int64_t adID, const std::string& title, const std::string& time,
                                            const std::string& content, const fnd::SqlValue& read,
                                            const std::string& url) {
    std::lock_guard lock(mutex_);
    fnd::Sqlite* db = connection();
    return db && insert(*db, adID, title, time, content, read, url);
}

void QVMSqliteManager::readAdsWithModel(const QVMNoticeModel& notice) {
    if (!notice.adId) return;
    if (!updateDataWithQuery(kMarkRead, {*notice.adId})) fnd::logf("update fail");
}

QVMSqliteManager::Notices QVMSqliteManager::getLocalAds() { return searchDataWithQuery(kListAll, {}); }

bool QVMSqliteManager::searchNoReadMessage() { return searchCountWithQuery(kCountUnread, {}) > 0; }

bool QVMSqliteManager::updateDataWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    fnd::Sqlite* db = connection();
    return db && db->execute(sql, values);
}

QVMSqliteManager::Notices QVMSqliteManager::searchDataWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    Notices notices;
    fnd::Sqlite* db = connection();
    if (!db) return notices;
    auto stmt = db->prepare(sql, values);
    if (!stmt) return notices;
    while (stmt->step()) {
        if (!isNoticeRow(*stmt)) continue;
        auto n = std::make_shared<QVMNoticeModel>();
        if (!stmt->isNull("adID")) n->adId = stmt->integer("adID");
        n->adsTitle = stmt->text("title");
        n->time = stmt->text("time");
        n->adsContent = stmt->text("content");
        n->readed = stmt->text("read");
        n->url = stmt->text("url");
        notices.push_back(std::move(n));
    }
    return notices;
}

bool QVMSqliteManager::searchWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    fnd::Sqlite* db = connection();
    if (!db) return false;
    auto stmt = db->prepare(sql, values);
    return stmt && stmt->step();
}

long long QVMSqliteManager::searchCountWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    fnd::Sqlite* db = connection();
    if (!db) return 0;
    auto stmt = db->prepare(sql, values);
    if (!stmt || !stmt->step()) return 0;
    return stmt->integer("count(*)");
}
