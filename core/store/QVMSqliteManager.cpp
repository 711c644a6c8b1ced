#include "core/store/QVMSqliteManager.h"

#include "core/store/QVMNoticeModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"

namespace {

constexpr const char* kCreateIndex = "CREATE INDEX IF NOT EXISTS 'AdsTableAdID' ON 'AdsTable' ('adID')";
constexpr const char* kSelectById = "SELECT * FROM AdsTable WHERE adID = ?";
constexpr const char* kInsert = "INSERT INTO AdsTable (adID,title,time,content,read,url) values (?,?,?,?,?,?)";
constexpr const char* kMarkRead = "update AdsTable set read = '1' where adID = ?";
constexpr const char* kListAll = "select * from AdsTable order by adID desc";
constexpr const char* kCountUnread = "select count(*) from AdsTable where read = 0";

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

void QVMSqliteManager::createTables() {
    std::lock_guard lock(mutex_);
    auto db = open();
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
        auto db = notices.empty() ? nullptr : open();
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
    auto db = open();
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
    auto db = open();
    return db && db->execute(sql, values);
}

QVMSqliteManager::Notices QVMSqliteManager::searchDataWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    Notices notices;
    auto db = open();
    if (!db) return notices;
    auto stmt = db->prepare(sql, values);
    if (!stmt) return notices;
    while (stmt->step()) {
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
    auto db = open();
    if (!db) return false;
    auto stmt = db->prepare(sql, values);
    return stmt && stmt->step();
}

long long QVMSqliteManager::searchCountWithQuery(const std::string& sql, const Values& values) {
    std::lock_guard lock(mutex_);
    auto db = open();
    if (!db) return 0;
    auto stmt = db->prepare(sql, values);
    if (!stmt || !stmt->step()) return 0;
    return stmt->integer("count(*)");
}
