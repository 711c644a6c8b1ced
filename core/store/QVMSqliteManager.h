#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sqlite.h"

class QVMNoticeModel;

// The local notice store: every notice the client has seen, with its read
// mark, in "Documents/QVMSqlite.db", table "AdsTable". Each operation runs
// on the file the path names at the time. Values are always bound, never
// pasted into statement text. Operations take turns under one lock, so a
// call from another thread is safe, though callers use the main thread.
class QVMSqliteManager {
public:
    using Notices = std::vector<std::shared_ptr<QVMNoticeModel>>;
    using Values = std::vector<fnd::SqlValue>;

    static constexpr const char* kTableName = "AdsTable";

    static std::shared_ptr<QVMSqliteManager> sharedManager();
    // Creates the table.
    QVMSqliteManager();

    // Stores each notice whose id is not stored yet, as unread, in array
    // order; notices without an id are skipped. The completion runs once,
    // after the whole array.
    void insertAdsWithArray(const Notices& notices, const std::function<void()>& completed);
    // Marks the stored notice with the same id as read.
    void readAdsWithModel(const QVMNoticeModel& notice);
    // Every stored notice, newest id first; empty when none or unreadable.
    Notices getLocalAds();
    // True while at least one stored notice is unread.
    bool searchNoReadMessage();

    // Lower operations.
    void createTables();
    static std::string createAdsTable();
    bool insertTableWithQuery(int64_t adID, const std::string& title, const std::string& time,
                              const std::string& content, const fnd::SqlValue& read, const std::string& url);
    bool updateDataWithQuery(const std::string& sql, const Values& values);
    Notices searchDataWithQuery(const std::string& sql, const Values& values);
    bool searchWithQuery(const std::string& sql, const Values& values);
    long long searchCountWithQuery(const std::string& sql, const Values& values);

    const std::string& sqlitePath();

private:
    // Opens the database; null (logged) when it cannot.
    std::unique_ptr<fnd::Sqlite> open();
    // The connection to the file at the path now, opened when need be; null
    // (logged) when it cannot be. mutex_ held.
    fnd::Sqlite* connection();
    void keep(std::unique_ptr<fnd::Sqlite> db, const fnd::FileIdentity& before = {});
    // Opens the store for the first time in this process; one that fails to
    // open or to pass the checks is moved aside and a new one made.
    std::unique_ptr<fnd::Sqlite> openChecked();
    // Whether the store is whole and holds our table (or nothing yet).
    static bool isUsable(fnd::Sqlite& db);
    static void insertAll(fnd::Sqlite& db, const Notices& notices);
    static bool insert(fnd::Sqlite& db, int64_t adID, const std::string& title, const std::string& time,
                       const std::string& content, const fnd::SqlValue& read, const std::string& url);

    std::recursive_mutex mutex_;
    std::string sqlitePath_;
    std::unique_ptr<fnd::Sqlite> db_;
    fnd::FileIdentity dbFile_;
};
