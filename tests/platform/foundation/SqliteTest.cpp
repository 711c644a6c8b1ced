/*
 * Exercises the Sqlite wrapper on a database file in the test sandbox. Before each test the
 * fixture opens the file, creating it, and makes sure the Notes table exists. The tests bind
 * values by position or by name, step prepared statements and read columns by name or index. They
 * also run row callbacks through query, receive failures as Error values in the sqlite domain, and
 * check that transactions commit or roll back durably across a reopen.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Sqlite.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class SqliteTest : public harness::HarvestTest {
protected:
    // The base SetUp runs first so that sandbox() is ready. An ASSERT failing here stops the test
    // before its body runs.
    void SetUp() override {
        HarvestTest::SetUp();
        path = sandbox() + "/Documents/test.db";
        db = Sqlite::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute("CREATE TABLE IF NOT EXISTS 'Notes' ('ID' INTEGER primary key autoincrement, "
                                "'num' INTEGER, 'title' varchar, 'score' REAL, 'read' varchar)"));
    }
    std::string path;
    std::unique_ptr<Sqlite> db;
};

TEST_F(SqliteTest, OpenCreatesFileAndFolders) {
    EXPECT_TRUE(std::filesystem::exists(path));
    Error error;
    // No file can be created under /proc, so open returns null and fills the error with a nonzero
    // code.
    EXPECT_FALSE(Sqlite::open("/proc/no-such-dir/x.db", &error));
    EXPECT_EQ(error.domain, sqlite_error::kDomain);
    EXPECT_NE(error.code, 0);
}

TEST_F(SqliteTest, BoundValuesRoundTripWithTypedGettersByNameAndIndex) {
    ASSERT_TRUE(db->execute("INSERT INTO Notes (num,title,score,read) values (?,?,?,?)", {42, "hello", 2.5, 0}));
    EXPECT_EQ(db->lastInsertRowId(), 1);
    EXPECT_EQ(db->changes(), 1);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Reading it back equal
    // further down shows integers stay 64-bit. nullptr and an empty optional both bind NULL.
    ASSERT_TRUE(db->execute("INSERT INTO Notes (num,title,score,read) values (?,?,?,?)",
                            {int64_t(9007199254740993), nullptr, std::optional<double>(), "1"}));
    EXPECT_EQ(db->lastInsertRowId(), 2);

    auto stmt = db->prepare("select * from Notes order by ID");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->step());
    EXPECT_EQ(stmt->integer("num"), 42);
    EXPECT_EQ(stmt->text("title"), "hello");
    EXPECT_DOUBLE_EQ(stmt->real("score"), 2.5);
    // The number 0 stored in a text column reads back as its text.
    EXPECT_EQ(stmt->text("read"), "0");
    EXPECT_EQ(stmt->columnName(1), "num");
    EXPECT_EQ(stmt->integer(1), 42);
    // An unknown column name gives index -1. isNull and text treat such a column as null and empty
    // rather than failing.
    EXPECT_EQ(stmt->columnIndex("nope"), -1);
    EXPECT_TRUE(stmt->isNull("nope"));
    EXPECT_EQ(stmt->text("nope"), "");
    ASSERT_TRUE(stmt->step());
    EXPECT_EQ(stmt->integer("num"), 9007199254740993);
    EXPECT_TRUE(stmt->isNull("title"));
    EXPECT_TRUE(stmt->value("score").isNull());
    EXPECT_EQ(stmt->value("read"), SqlValue("1"));
    // A false step alone is ambiguous. done() true with error() false marks the end of the rows
    // rather than a failure.
    EXPECT_FALSE(stmt->step());
    EXPECT_TRUE(stmt->done());
    EXPECT_FALSE(stmt->error());

    int count = -1;
    // The callback returns true to keep going, and the column is named by its expression text.
    // Only the first row matches, because the text column compares its stored "0" with the literal
    // 0.
    ASSERT_TRUE(db->query("select count(*) from Notes where read = 0", {}, [&](const Sqlite::Statement& row) {
        count = static_cast<int>(row.integer("count(*)"));
        return true;
    }));
    EXPECT_EQ(count, 1);
}

TEST_F(SqliteTest, HostileTextIsStoredVerbatimAndNeverRunAsSql) {
    // The explicit length keeps the embedded NUL, so the round trip also checks that binding uses
    // the string's size rather than a terminator.
    const std::vector<std::string> hostile = {
        "x'); DROP TABLE Notes; --",
        "' OR '1'='1",
        "Robert\"); DELETE FROM Notes; --",
        std::string("nul\0inside", 10),
        "引号'和\"中文 😀",
    };
    for (const auto& text : hostile)
        ASSERT_TRUE(db->execute("INSERT INTO Notes (num,title) values (?,?)", {7, text}));
    std::vector<std::string> back;
    ASSERT_TRUE(db->query("select title from Notes where num = ? order by ID", {7}, [&](const Sqlite::Statement& row) {
        back.push_back(row.text(0));
        return true;
    }));
    EXPECT_EQ(back, hostile);
    // A hostile key in a WHERE matches nothing and changes nothing.
    ASSERT_TRUE(db->execute("update Notes set read = '1' where num = ?", {"7' OR '1'='1"}));
    EXPECT_EQ(db->changes(), 0);
    // Two statements in one text are refused rather than half run.
    Error error;
    // The text holds a second statement, so execute fails. The count query after it still
    // succeeds, so Notes was never dropped.
    EXPECT_FALSE(db->execute("INSERT INTO Notes (num) values (1); DROP TABLE Notes", {}, &error));
    EXPECT_EQ(error.domain, sqlite_error::kDomain);
    EXPECT_TRUE(db->execute("select count(*) from Notes"));
}

TEST_F(SqliteTest, NamedParametersAndReuseAfterReset) {
    auto stmt = db->prepare("INSERT INTO Notes (num,title) values (:num,:title)");
    ASSERT_TRUE(stmt);
    EXPECT_EQ(stmt->parameterCount(), 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stmt->bind(":num", i));
        ASSERT_TRUE(stmt->bind(":title", "t" + std::to_string(i)));
        // An insert yields no row, so step returns false with no error. reset lets the same
        // statement be bound and run again.
        EXPECT_FALSE(stmt->step());
        EXPECT_FALSE(stmt->error());
        stmt->reset();
    }
    EXPECT_FALSE(stmt->bind(":missing", 1));
    stmt.reset();
    std::vector<int64_t> nums;
    db->query("select num from Notes order by num desc", {}, [&](const Sqlite::Statement& row) {
        nums.push_back(row.integer("num"));
        // Returning false after the second row stops the query. With descending order, only 2 and
        // 1 are collected.
        return nums.size() < 2; // stop early
    });
    EXPECT_EQ(nums, (std::vector<int64_t>{2, 1}));
}

TEST_F(SqliteTest, ErrorsAreValues) {
    struct Case {
        std::string sql;
        std::vector<SqlValue> values;
    };
    // The cases fail at different points: at prepare for an unknown table or bad syntax, at
    // binding for a wrong number of values, and at step for text put into the integer primary key.
    for (const Case& c : std::vector<Case>{
             {"select * from NoSuchTable", {}},
             {"not sql at all", {}},
             {"INSERT INTO Notes (num) values (?)", {}},          // too few values
             {"INSERT INTO Notes (num) values (?)", {1, 2}},      // too many values
             {"INSERT INTO Notes (ID) values (?)", {"not-an-id"}}, // datatype mismatch at step
         }) {
        Error error;
        EXPECT_FALSE(db->execute(c.sql, c.values, &error)) << c.sql;
        EXPECT_EQ(error.domain, sqlite_error::kDomain) << c.sql;
        EXPECT_FALSE(error.description.empty()) << c.sql;
    }
    db->execute("select * from NoSuchTable");
    EXPECT_NE(db->lastErrorMessage().find("NoSuchTable"), std::string::npos);

    // After close, every execute fails with the kNotOpen code.
    db->close();
    Error error;
    EXPECT_FALSE(db->execute("select 1", {}, &error));
    EXPECT_EQ(error.code, sqlite_error::kNotOpen);
}

TEST_F(SqliteTest, TransactionsCommitOrRollBack) {
    EXPECT_TRUE(db->transaction([&] {
        EXPECT_TRUE(db->inTransaction());
        return db->execute("INSERT INTO Notes (num) values (?)", {1});
    }));
    Error error;
    // A body that returns false rolls the transaction back, so transaction returns false and no
    // transaction is left open.
    EXPECT_FALSE(db->transaction(
        [&] {
            db->execute("INSERT INTO Notes (num) values (?)", {2});
            return false;
        },
        &error));
    EXPECT_FALSE(db->inTransaction());
    ASSERT_TRUE(db->begin());
    db->execute("INSERT INTO Notes (num) values (?)", {3});
    ASSERT_TRUE(db->rollback());

    // Survives reopening: only the committed row is there.
    db.reset();
    db = Sqlite::open(path);
    std::vector<int64_t> nums;
    db->query("select num from Notes", {}, [&](const Sqlite::Statement& row) {
        nums.push_back(row.integer(0));
        return true;
    });
    EXPECT_EQ(nums, (std::vector<int64_t>{1}));
}
