/*
 * Exercises the notice store through the shared QVMSqliteManager, backed by an SQLite file in the
 * sandbox's Documents folder. Notices are parsed from JSON replies by QVMNoticeModel, then
 * inserted, listed, marked read and checked for unread ones. The tests cover id parsing and
 * deduplication, read marks stored as text, and SQL-like text kept verbatim. They also cover
 * millisecond times cut to seconds, damaged or foreign files moved aside to a .broken copy, rows
 * of wrong types skipped, and each operation following the file the path names at that moment.
 * Several tests open the file directly with fnd::Sqlite to plant rows or files the store must cope
 * with.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Sqlite.h"
#include "platform/testing/HarvestTest.h"

using nlohmann::json;

class QVMSqliteManagerTest : public harness::HarvestTest {
protected:
    // Every helper goes through the shared manager, so the steps of one test all see one store.
    std::shared_ptr<QVMSqliteManager> store() { return QVMSqliteManager::sharedManager(); }

    static std::shared_ptr<QVMNoticeModel> notice(const json& reply) { return QVMNoticeModel::fromJSON(reply); }
    // A minimal notice with id, title, content, a begin time in milliseconds and a url, so only id
    // and title vary between calls.
    static std::shared_ptr<QVMNoticeModel> notice(int64_t id, const std::string& title = "t") {
        return notice({{"id", id}, {"title", title}, {"content", "c"}, {"begintime", 1500000000000}, {"url", "#"}});
    }

    // Counts completion calls; the tests expect exactly one per insert, even for an empty or
    // wholly skipped batch.
    int insert(const QVMSqliteManager::Notices& notices) {
        int calls = 0;
        store()->insertAdsWithArray(notices, [&calls] { ++calls; });
        return calls;
    }

    std::vector<int64_t> ids() {
        std::vector<int64_t> out;
        // A listed notice without an id shows as -1, which no expected list contains, so such a
        // row fails the comparison.
        for (const auto& n : store()->getLocalAds()) out.push_back(n->adId.value_or(-1));
        return out;
    }
    std::vector<std::string> readMarks() {
        std::vector<std::string> out;
        for (const auto& n : store()->getLocalAds()) out.push_back(n->readed);
        return out;
    }
};

TEST_F(QVMSqliteManagerTest, StoresNoticesFromRepliesAndListsThemNewestFirst) {
    EXPECT_TRUE(store()->getLocalAds().empty());
    EXPECT_FALSE(store()->searchNoReadMessage());
    EXPECT_EQ(store()->sqlitePath(), sandbox() + "/Documents/QVMSqlite.db");
    EXPECT_TRUE(std::filesystem::exists(store()->sqlitePath()));

    // The ids arrive as a number, a numeric string and a number; the third notice carries only id
    // and title.
    auto list = QVMNoticeModel::arrayFromJSON(json::array({
        {{"id", 7}, {"title", "维护公告"}, {"content", "今晚维护"}, {"begintime", 1500000000999}, {"ctime", 1}, {"url", "https://x/1"}},
        {{"id", "12"}, {"title", "B"}, {"content", "b"}, {"url", "#"}},
        {{"id", 3}, {"title", "C"}},
    }));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(insert(list), 1);

    auto stored = store()->getLocalAds();
    // Inserted as 7, 12, 3 but listed as 12, 7, 3, so the larger id lists first and the string id
    // parsed to 12.
    ASSERT_EQ(ids(), (std::vector<int64_t>{12, 7, 3}));
    // Index 1 is id 7 in that order.
    const auto& n7 = *stored[1];
    EXPECT_EQ(n7.adsTitle, "维护公告");
    EXPECT_EQ(n7.adsContent, "今晚维护");
    EXPECT_EQ(n7.time, "2017-07-14 10:40:00"); // local time (Asia/Shanghai), milliseconds dropped
    EXPECT_EQ(n7.readed, "0");
    EXPECT_EQ(n7.url, "https://x/1");
    EXPECT_EQ(stored[0]->time, ""); // no begin time
    // Fresh rows are stored with read mark "0", so any insert makes the unread check true.
    EXPECT_TRUE(store()->searchNoReadMessage());

    // A new process reads the same file.
    fnd::Registry::shared().reset();
    EXPECT_EQ(ids(), (std::vector<int64_t>{12, 7, 3}));
}

TEST_F(QVMSqliteManagerTest, InsertingAgainKeepsOneRowPerIdAndItsReadMark) {
    insert({notice(1), notice(2)});
    // Notice 1 is marked read before the second batch so the test can see that its mark survives
    // the repeat insert.
    store()->readAdsWithModel(*notice(1));
    // Stored ones are left alone, a repeat inside one batch is stored once,
    // and a notice without a usable id is skipped.
    EXPECT_EQ(insert({notice(1, "changed"), notice(2), notice(4), notice(4), notice({{"title", "no id"}}),
                      notice({{"id", nullptr}}), nullptr}),
              1);
    // Id 4 appears once although passed twice; the notices without a usable id and the null
    // pointer add nothing.
    EXPECT_EQ(ids(), (std::vector<int64_t>{4, 2, 1}));
    EXPECT_EQ(readMarks(), (std::vector<std::string>{"0", "0", "1"}));
    // Index 2 is id 1, whose title stays "t" from the first insert rather than "changed".
    EXPECT_EQ(store()->getLocalAds()[2]->adsTitle, "t");
    // An empty batch still reports completion once and adds no row.
    EXPECT_EQ(insert({}), 1);
    EXPECT_EQ(ids().size(), 3u);
}

TEST_F(QVMSqliteManagerTest, ReadMarksClearTheUnreadState) {
    insert({notice(5), notice(6)});
    store()->readAdsWithModel(*notice(99)); // not stored: nothing changes
    store()->readAdsWithModel(QVMNoticeModel{}); // no id
    EXPECT_EQ(readMarks(), (std::vector<std::string>{"0", "0"}));
    store()->readAdsWithModel(*notice(6));
    // Notice 5 is still unread, so marking only 6 leaves the unread check true.
    EXPECT_TRUE(store()->searchNoReadMessage());
    // Marking every listed notice clears the unread state.
    for (const auto& n : store()->getLocalAds()) store()->readAdsWithModel(*n);
    EXPECT_FALSE(store()->searchNoReadMessage());
    EXPECT_EQ(readMarks(), (std::vector<std::string>{"1", "1"}));

    // The varchar column keeps the stored 0 as text that still equals 0,
    // while the text '1' does not.
    auto db = fnd::Sqlite::open(store()->sqlitePath());
    ASSERT_TRUE(db);
    // The integer 0 bound here lands in the varchar read column.
    ASSERT_TRUE(db->execute("INSERT INTO AdsTable (adID,read) values (?,?)", {8, 0}));
    auto stmt = db->prepare("select typeof(read) as t, read from AdsTable where adID = 8");
    ASSERT_TRUE(stmt && stmt->step());
    EXPECT_EQ(stmt->text("t"), "text");
    stmt.reset();
    db.reset();
    // Although written outside the store, row 8 still counts as unread.
    EXPECT_TRUE(store()->searchNoReadMessage());
}

TEST_F(QVMSqliteManagerTest, HostileTextsAreStoredAsTextAndHostileIdsAreNoIds) {
    // Quotes, semicolons and SQL keywords in the texts must round-trip unchanged and leave the
    // table intact.
    const std::string evil = "x'); DROP TABLE AdsTable; --";
    insert({notice({{"id", 1}, {"title", evil}, {"content", "' OR '1'='1"}, {"url", "\"; DELETE FROM AdsTable"}})});
    for (const json& id : {json("2 OR 1=1"), json("3'); DROP TABLE AdsTable;--"), json("abc"), json(""),
                           json::array({4}), json::object()})
        EXPECT_EQ(notice({{"id", id}, {"title", "x"}})->adId, std::nullopt) << id.dump();
    // With its id unparsed this notice is skipped, so the store still holds one row.
    insert({notice({{"id", "2 OR 1=1"}, {"title", "x"}})});

    auto stored = store()->getLocalAds();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->adsTitle, evil);
    EXPECT_EQ(stored[0]->adsContent, "' OR '1'='1");
    EXPECT_EQ(stored[0]->url, "\"; DELETE FROM AdsTable");
    // Marking the stored notice read clears the only unread row.
    store()->readAdsWithModel(*stored[0]);
    EXPECT_FALSE(store()->searchNoReadMessage());
}

TEST_F(QVMSqliteManagerTest, MillisecondsBecomeWholeSeconds) {
    struct Case {
        json value;
        std::optional<double> seconds;
    };
    // Values are truncated toward zero: 1999 and 1999.9 give 1, -1999 gives -1, the string
    // 1500000000999 gives 1500000000, and 9007199254740993 gives 9007199254740; a non-numeric
    // string and null give no time.
    for (const auto& c : std::vector<Case>{{1999, 1.0},
                                           {-1999, -1.0},
                                           {"1500000000999", 1500000000.0},
                                           {1999.9, 1.0},
                                           {int64_t(9007199254740993), 9007199254740.0},
                                           {"soon", std::nullopt},
                                           {nullptr, std::nullopt}}) {
        auto n = notice({{"begintime", c.value}, {"ctime", c.value}});
        EXPECT_EQ(n->adsBeginTime, c.seconds) << c.value.dump();
        EXPECT_EQ(n->adsCreateTime, c.seconds) << c.value.dump();
    }
    // toDictionary writes the begin time back as a local-time string rather than milliseconds and
    // keeps the id as a number.
    auto back = notice({{"id", 9}, {"begintime", 1500000000999}})->toDictionary();
    EXPECT_EQ(back["begintime"], "2017-07-14 10:40:00");
    EXPECT_EQ(back["id"], 9);
}

TEST_F(QVMSqliteManagerTest, AStoreThatFailsToOpenOrToCheckIsMovedAsideAndMadeAnew) {
    namespace fs = std::filesystem;
    const std::string path = sandbox() + "/Documents/QVMSqlite.db";
    // Runs each statement on its own connection, which ends when the call returns.
    const auto withSql = [path](const std::vector<std::string>& statements) {
        auto db = fnd::Sqlite::open(path);
        ASSERT_TRUE(db);
        for (const auto& sql : statements) ASSERT_TRUE(db->execute(sql)) << sql;
    };
    const auto writeBytes = [path](const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Each case spoils the path differently: a directory, noise, a cut-off file, a lone header, or
    // a sound database without the expected table or columns.
    const Case cases[] = {
        {"a folder in its place", [&] { fs::create_directories(path + "/inside"); }},
        {"random bytes", [&] {
             std::string bytes(8192, '\0');
             // Filled from each index alone, so every run writes the same bytes.
             for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
             writeBytes(bytes);
         }},
        {"truncated", [&] {
             withSql({QVMSqliteManager::createAdsTable()});
             // 200 rows of 100-character titles, about 20 KB of text, so halving the file cuts
             // into stored pages.
             for (int i = 0; i < 200; ++i)
                 withSql({"INSERT INTO AdsTable (adID,title) VALUES (" + std::to_string(i) + ",'" +
                          std::string(100, 'x') + "')"});
             fs::resize_file(path, fs::file_size(path) / 2 + 100);
         }},
        {"a header and nothing else", [&] { writeBytes(std::string("SQLite format 3\0", 16) + std::string(84, '\1')); }},
        {"another app's tables", [&] { withSql({"CREATE TABLE Accounts (owner TEXT, balance REAL)"}); }},
        {"our table with other columns", [&] { withSql({"CREATE TABLE AdsTable (adID TEXT, body BLOB)"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file and any earlier .broken copy are both cleared, so each case starts from nothing
        // and a leftover copy can't satisfy the check below.
        fs::remove_all(path);
        fs::remove_all(path + ".broken");
        c.make();
        // A fresh manager rather than the shared one, so opening and checking happen on this
        // construction.
        QVMSqliteManager manager;
        manager.insertAdsWithArray({notice(7)}, {});
        const auto stored = manager.getLocalAds();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->adId, 7);
        EXPECT_TRUE(manager.searchNoReadMessage());
        // The unusable file is kept aside under .broken while a new regular file takes its place.
        EXPECT_TRUE(fs::exists(path + ".broken"));
        EXPECT_TRUE(fs::is_regular_file(path));
    }
    // A sound store is kept as it is.
    fs::remove_all(path + ".broken");
    // After the loop the path holds the store made in the last case, with notice 7; opening it
    // again must neither move it aside nor lose that row.
    QVMSqliteManager again;
    EXPECT_EQ(again.getLocalAds().size(), 1u);
    EXPECT_FALSE(fs::exists(path + ".broken"));
}

TEST_F(QVMSqliteManagerTest, RowsOfWrongTypesAreSkipped) {
    // One sound row through the store, with a non-ASCII title that must read back intact.
    EXPECT_EQ(insert({notice(1, "好")}), 1);
    auto db = fnd::Sqlite::open(sandbox() + "/Documents/QVMSqlite.db");
    ASSERT_TRUE(db);
    for (const char* sql : {
             "INSERT INTO AdsTable (adID,title,read) VALUES (2, x'FF', 0)",              // bytes for a title
             "INSERT INTO AdsTable (adID,title,read) VALUES (3, CAST(x'FF41' AS TEXT), 0)", // text that is no UTF-8
             "INSERT INTO AdsTable (adID,title,read) VALUES ('four', 't', 0)",           // an id that is no number
             "INSERT INTO AdsTable (adID,title,read) VALUES (5.5, 't', 0)",
             "INSERT INTO AdsTable (adID,title,read) VALUES (NULL, 't', 0)",
             "INSERT INTO AdsTable (adID,title,read) VALUES (6, 't', x'00')",
             "INSERT INTO AdsTable (adID,title,read,url) VALUES (8, 't', 1, '#')",         // sound
         })
        ASSERT_TRUE(db->execute(sql)) << sql;
    // Only 8 and 1 survive listing; a byte or non-UTF-8 title, a non-integer or null id, or a byte
    // read mark each drops its row.
    EXPECT_EQ(ids(), (std::vector<int64_t>{8, 1}));
    EXPECT_EQ(store()->getLocalAds().back()->adsTitle, "好");
}

// Each operation works on the file the path names at that moment: another
// connection's rows are seen, and a file replaced or removed between two
// operations is not written through a connection to the old one.
TEST_F(QVMSqliteManagerTest, EachOperationWorksOnTheFileThePathNamesNow) {
    namespace fs = std::filesystem;
    const std::string path = sandbox() + "/Documents/QVMSqlite.db";
    const std::string oldFile = sandbox() + "/old.db";  // the replaced file, kept under another name
    // Counts rows with the given id through a separate connection; the count stays -1 when the
    // file can't be opened.
    const auto rowsWithId = [](const std::string& file, int64_t id) {
        int64_t rows = -1;
        auto db = fnd::Sqlite::open(file);
        if (db)
            db->query("SELECT COUNT(*) FROM AdsTable WHERE adID = ?", {fnd::SqlValue(id)}, [&](const fnd::Sqlite::Statement& row) {
                rows = row.integer(0);
                return false;
            });
        return rows;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<int64_t> listed;
        bool unread;
    };
    const Case cases[] = {
        {"another connection adds a row", [&] {
             ASSERT_TRUE(fnd::Sqlite::open(path)->execute("INSERT INTO AdsTable (adID,read) VALUES (5, 0)"));
         }, {5, 1}, true},
        {"replaced by another store", [&] {
             // The hard link keeps the original file reachable as oldFile after the rename
             // replaces the path, so a write through a connection to it would show there.
             fs::create_hard_link(path, oldFile);
             const std::string other = sandbox() + "/other.db";
             auto db = fnd::Sqlite::open(other);
             ASSERT_TRUE(db->execute(QVMSqliteManager::createAdsTable()));
             // Stored with read as the text '1', so the replacement holds no unread notice.
             ASSERT_TRUE(db->execute("INSERT INTO AdsTable (adID,read) VALUES (9, '1')"));
             db.reset();
             fs::rename(other, path);
         }, {9}, false},
        {"removed", [&] { fs::remove(path); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file and fresh process state, so the first insert creates the
        // store anew.
        fs::remove(path);
        fs::remove(oldFile);
        harness::resetProcessState();  // a fresh start opens the file anew
        EXPECT_EQ(insert({notice(1)}), 1);
        // Notice 1 is read before the change; in the first case only row 5 keeps the unread check
        // true.
        store()->readAdsWithModel(*notice(1));
        c.change();
        EXPECT_EQ(ids(), c.listed);
        EXPECT_EQ(store()->searchNoReadMessage(), c.unread);
        // Even in the removed case the path exists again once the listing and the unread check
        // have run.
        EXPECT_TRUE(fs::exists(path));
        // Only the replaced case leaves oldFile behind for the write check.
        if (!fs::exists(oldFile)) continue;
        // A later insert lands in the file the path names, never in the one it replaced.
        EXPECT_EQ(insert({notice(7)}), 1);
        EXPECT_EQ(rowsWithId(path, 7), 1);
        EXPECT_EQ(rowsWithId(oldFile, 7), 0);
    }
}
