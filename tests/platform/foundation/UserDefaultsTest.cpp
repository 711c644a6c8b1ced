#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/foundation/AwaitOrDie.h"

using namespace fnd;

class UserDefaultsTest : public harness::HarvestTest {
protected:
    // A second process start: a new instance reading the same file.
    static std::shared_ptr<UserDefaults> reopen() {
        harness::resetProcessState();
        return UserDefaults::standardUserDefaults();
    }

    // Counts the writes of the preferences file; while `failing`, each is abandoned.
    struct Writes {
        std::atomic<int> count{0};
        std::atomic<bool> failing{false};
    };
    static std::shared_ptr<Writes> countWrites(const std::shared_ptr<UserDefaults>& d) {
        auto writes = std::make_shared<Writes>();
        FileManager::setWriteInterruptHook([writes, path = d->path()](const std::string& target) {
            if (target == path) ++writes->count;
            return !writes->failing;
        });
        return writes;
    }
};

TEST_F(UserDefaultsTest, WritesThroughToAnOwnerOnlyFileThatSurvivesARestart) {
    auto d = UserDefaults::standardUserDefaults();
    EXPECT_EQ(d->path(), sandbox() + "/Library/Preferences/org.harvest.client.json");
    EXPECT_TRUE(d->setString("13800000000", "ZOQPhone"));
    d->setInteger(42, "count");
    d->setBool(true, "flag");
    d->setDouble(1.5, "ratio");
    d->setObject({{"a", 1}}, "dict");

    struct stat st {};
    ASSERT_EQ(stat(d->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto again = reopen();
    EXPECT_EQ(again->stringForKey("ZOQPhone"), "13800000000");
    EXPECT_EQ(again->integerForKey("count"), 42);
    EXPECT_TRUE(again->boolForKey("flag"));
    EXPECT_DOUBLE_EQ(again->doubleForKey("ratio"), 1.5);
    EXPECT_EQ(again->dictionaryForKey("dict"), (nlohmann::json{{"a", 1}}));
    EXPECT_TRUE(again->removeObjectForKey("ZOQPhone"));
    again->setObject(nullptr, "count");
    auto third = reopen();
    EXPECT_FALSE(third->containsKey("ZOQPhone"));
    EXPECT_FALSE(third->containsKey("count"));
    EXPECT_TRUE(third->objectForKey("ZOQPhone").is_null());
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform) {
    auto d = UserDefaults::standardUserDefaults();
    d->setObject(nlohmann::json::parse(R"({
        "int": 7, "real": 2.5, "whole": 3.0, "text": "12abc", "neg": "  -4", "word": "abc",
        "yes": "YES", "true": "true", "y": "y", "no": "NO", "zero": "0", "tf": true, "ff": false,
        "arr": [1], "obj": {}
    })"), "table");
    const auto table = d->objectForKey("table");
    for (auto it = table.begin(); it != table.end(); ++it) d->setObject(it.value(), it.key());

    struct Row {
        const char* key;
        std::string text;
        long long integer;
        bool boolean;
        double real;
    };
    const Row rows[] = {
        {"int", "7", 7, true, 7},          {"real", "2.5", 2, true, 2.5},
        {"whole", "3", 3, true, 3},        {"text", "12abc", 12, true, 12},
        {"neg", "  -4", -4, true, -4},    {"word", "abc", 0, false, 0},
        {"yes", "YES", 0, true, 0},        {"true", "true", 0, true, 0},
        {"y", "y", 0, true, 0},            {"no", "NO", 0, false, 0},
        {"zero", "0", 0, false, 0},        {"tf", "1", 1, true, 1},
        {"ff", "0", 0, false, 0},          {"arr", "", 0, false, 0},
        {"obj", "", 0, false, 0},          {"absent", "", 0, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(d->stringForKey(r.key), r.text);
        EXPECT_EQ(d->integerForKey(r.key), r.integer);
        EXPECT_EQ(d->boolForKey(r.key), r.boolean);
        EXPECT_DOUBLE_EQ(d->doubleForKey(r.key), r.real);
    }
    EXPECT_EQ(d->arrayForKey("arr"), nlohmann::json::array({1}));
    EXPECT_TRUE(d->arrayForKey("obj").is_null());
}

TEST_F(UserDefaultsTest, RegistrationDomainIsConsultedLastAndNeverPersisted) {
    auto d = UserDefaults::standardUserDefaults();
    d->registerDefaults({{"pushOn", true}, {"theme", "light"}});
    d->setString("dark", "theme");
    EXPECT_TRUE(d->boolForKey("pushOn"));
    EXPECT_EQ(d->stringForKey("theme"), "dark");
    EXPECT_EQ(d->dictionaryRepresentation(), (nlohmann::json{{"pushOn", true}, {"theme", "dark"}}));
    d->removeObjectForKey("theme");
    EXPECT_EQ(d->stringForKey("theme"), "light");

    const auto onDisk = FileManager::readFile(d->path());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->find("pushOn"), std::string::npos);
    EXPECT_FALSE(reopen()->containsKey("pushOn"));
}

TEST_F(UserDefaultsTest, CorruptOrMissingFileReadsAsEmpty) {
    const std::string path = UserDefaults::standardUserDefaults()->path();
    for (const std::string bad : {"{\"ZOQUserId\": \"12", "[1,2]", "", "\xff\xfe garbage"}) {
        ASSERT_TRUE(FileManager::writeFile(path, bad));
        auto d = reopen();
        EXPECT_TRUE(d->dictionaryRepresentation().empty()) << bad;
        EXPECT_TRUE(d->setString("v", "k")); // and it recovers on the next write
        EXPECT_EQ(reopen()->stringForKey("k"), "v");
    }
}

TEST_F(UserDefaultsTest, APathThatIsNoFileIsMovedAsideAndTheFileMadeAnew) {
    const std::string path = UserDefaults::standardUserDefaults()->path();
    FileManager::removeItem(path);
    // A folder where the file belongs, with something in it.
    ASSERT_TRUE(FileManager::createDirectory(path));
    ASSERT_TRUE(FileManager::writeFile(path + "/inside", "kept"));
    auto d = reopen();
    EXPECT_TRUE(d->dictionaryRepresentation().empty());
    EXPECT_TRUE(d->setString("V3", "GuidPageVersions"));
    // The next start reads what this one wrote: the guide is not shown again.
    EXPECT_EQ(reopen()->stringForKey("GuidPageVersions"), "V3");
    EXPECT_FALSE(FileManager::isDirectory(path));
    EXPECT_EQ(FileManager::readFile(path + ".moved-aside-1" + "/inside"), std::optional<std::string>("kept"));
}

TEST_F(UserDefaultsTest, InterruptedWriteKeepsThePreviousFile) {
    auto d = UserDefaults::standardUserDefaults();
    d->setString("u1", "ZOQUserId");
    // The process "dies" after writing the temporary file and before the rename.
    FileManager::setWriteInterruptHook([](const std::string&) { return false; });
    EXPECT_FALSE(d->setString("u2", "ZOQUserId"));
    EXPECT_EQ(d->stringForKey("ZOQUserId"), "u2"); // memory keeps the new value this run
    FileManager::setWriteInterruptHook(nullptr);

    const auto folder = FileManager::preferencesDirectory();
    EXPECT_EQ(FileManager::contentsOfDirectory(folder).size(), 2u); // the file and a stale temporary

    auto after = reopen();
    EXPECT_EQ(after->stringForKey("ZOQUserId"), "u1");
    // The stale temporary is cleaned up and never read.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder), (std::vector<std::string>{"org.harvest.client.json"}));
    EXPECT_TRUE(after->setString("u3", "ZOQUserId"));
    EXPECT_EQ(reopen()->stringForKey("ZOQUserId"), "u3");
}

TEST_F(UserDefaultsTest, UnwritableFolderReportsFailure) {
    // A regular file where the preferences folder should be.
    auto d = UserDefaults::standardUserDefaults();
    ASSERT_TRUE(FileManager::removeItem(FileManager::preferencesDirectory()));
    ASSERT_TRUE(FileManager::writeFile(sandbox() + "/Library/Preferences", "not a folder"));
    EXPECT_FALSE(d->setString("v", "k"));
    EXPECT_FALSE(d->synchronize());
}

TEST_F(UserDefaultsTest, SettersFromSeveralThreadsAllLand) {
    auto d = UserDefaults::standardUserDefaults();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([d, t] {
            for (int i = 0; i < 25; ++i) d->setInteger(i, "k" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& w : writers) w.join();
    auto again = reopen();
    EXPECT_EQ(again->dictionaryRepresentation().size(), 100u);
    EXPECT_EQ(again->integerForKey("k3-24"), 24);
}

// The file is written with no lock held: while a write is stalled in the file
// layer, reads go on and a later setter waits for it, then writes after it.
TEST_F(UserDefaultsTest, AStalledWriteBlocksNoReaderAndTheLaterWriteLandsLast) {
    auto d = UserDefaults::standardUserDefaults();
    d->setString("first", "k");
    std::latch inWrite{1}, release{1};
    int calls = 0;
    FileManager::setWriteInterruptHook([&](const std::string&) {
        if (++calls == 1) {
            inWrite.count_down();
            release.wait();
        }
        return true;
    });
    auto writer = std::async(std::launch::async, [d] { return d->setString("second", "k"); });
    inWrite.wait();
    auto reader = std::async(std::launch::async, [d] { return d->stringForKey("k"); });
    EXPECT_EQ(harness::awaitOrDie(reader, "a read during a write"), "second");
    auto later = std::async(std::launch::async, [d] { return d->setString("third", "k"); });
    release.count_down();
    EXPECT_TRUE(harness::awaitOrDie(writer, "the stalled write"));
    EXPECT_TRUE(harness::awaitOrDie(later, "the later write"));
    FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(reopen()->stringForKey("k"), "third");
}

// Setters write through, so synchronize() writes nothing of its own when the
// last write holds every change; a write that failed is tried again.
TEST_F(UserDefaultsTest, SynchronizeWritesOnlyWhatNoWriteHoldsYet) {
    auto d = UserDefaults::standardUserDefaults();
    auto writes = countWrites(d);
    EXPECT_TRUE(d->setString("v1", "k"));
    EXPECT_TRUE(d->synchronize());
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(writes->count, 1);

    writes->failing = true;
    EXPECT_FALSE(d->setString("v2", "k"));
    writes->failing = false;
    EXPECT_TRUE(d->synchronize());
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(writes->count, 3);
    FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(reopen()->stringForKey("k"), "v2");
}

// A synchronize() that comes while a setter's write is under way returns
// once that write has ended, with the change on disk, and adds no write.
TEST_F(UserDefaultsTest, SynchronizeWaitsForTheWriteUnderWayAndAddsNone) {
    auto d = UserDefaults::standardUserDefaults();
    std::latch inWrite{1}, release{1};
    std::atomic<int> writes{0};
    FileManager::setWriteInterruptHook([&, path = d->path()](const std::string& target) {
        if (target == path && ++writes == 1) {
            inWrite.count_down();
            release.wait();
        }
        return true;
    });
    auto setter = std::async(std::launch::async, [d] { return d->setString("held", "k"); });
    inWrite.wait();
    auto syncer = std::async(std::launch::async, [d] {
        const bool ok = d->synchronize();
        return ok ? FileManager::readFile(d->path()) : std::nullopt;
    });
    release.count_down();
    const auto onDisk = harness::awaitOrDie(syncer, "synchronize during a write");
    EXPECT_TRUE(harness::awaitOrDie(setter, "the held write"));
    FileManager::setWriteInterruptHook(nullptr);
    ASSERT_TRUE(onDisk);
    EXPECT_NE(onDisk->find("held"), std::string::npos);
    EXPECT_EQ(writes, 1);
}

// A setter that changes nothing writes nothing, unless the file may not hold
// the value yet (the last write failed).
TEST_F(UserDefaultsTest, ASetterThatChangesNothingWritesNothing) {
    auto d = UserDefaults::standardUserDefaults();
    auto writes = countWrites(d);
    EXPECT_TRUE(d->setString("v", "s"));
    EXPECT_TRUE(d->setInteger(7, "n"));
    EXPECT_TRUE(d->setObject(nlohmann::json{{"a", 1}}, "o"));
    EXPECT_EQ(writes->count, 3);
    EXPECT_TRUE(d->setString("v", "s"));
    EXPECT_TRUE(d->setInteger(7, "n"));
    EXPECT_TRUE(d->setObject(nlohmann::json{{"a", 1}}, "o"));
    EXPECT_TRUE(d->removeObjectForKey("absent"));
    EXPECT_EQ(writes->count, 3);
    EXPECT_TRUE(d->setObject(nlohmann::json{{"a", 1.0}}, "o"));  // equal, but another type inside
    EXPECT_EQ(writes->count, 4);
    EXPECT_TRUE(d->setString("7", "n"));  // same text, another type
    EXPECT_TRUE(d->setDouble(7.0, "s"));
    EXPECT_TRUE(d->removeObjectForKey("o"));
    EXPECT_EQ(writes->count, 7);

    writes->failing = true;
    EXPECT_FALSE(d->setString("w", "s"));
    writes->failing = false;
    EXPECT_TRUE(d->setString("w", "s"));
    EXPECT_EQ(writes->count, 9);
    FileManager::setWriteInterruptHook(nullptr);
    auto again = reopen();
    EXPECT_EQ(again->stringForKey("s"), "w");
    EXPECT_EQ(again->objectForKey("n"), nlohmann::json("7"));
    EXPECT_TRUE(again->objectForKey("o").is_null());

    // Numbers read back from the file are the same values as the setters' own.
    EXPECT_TRUE(again->setInteger(1, "i"));
    EXPECT_TRUE(again->setInteger(-2, "j"));
    EXPECT_TRUE(again->setObject(nlohmann::json{{"a", 1}}, "o"));
    auto third = reopen();
    auto rewrites = countWrites(third);
    EXPECT_TRUE(third->setInteger(1, "i"));
    EXPECT_TRUE(third->setInteger(-2, "j"));
    EXPECT_TRUE(third->setObject(nlohmann::json{{"a", 1}}, "o"));
    EXPECT_EQ(rewrites->count, 0);
    EXPECT_TRUE(third->setInteger(2, "i"));
    EXPECT_EQ(rewrites->count, 1);
    FileManager::setWriteInterruptHook(nullptr);
}

// A batch's setters change the values at once and write the file once, at the
// outermost end; another thread's setter meanwhile writes through.
TEST_F(UserDefaultsTest, ABatchWritesItsThreadsChangesOnceAtItsEnd) {
    auto d = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(d->setString("old", "gone"));
    auto writes = countWrites(d);
    {
        UserDefaults::Batch outer(d);
        EXPECT_TRUE(d->removeObjectForKey("gone"));
        {
            UserDefaults::Batch inner(d);
            EXPECT_TRUE(d->setString("a", "k1"));
            EXPECT_TRUE(d->setInteger(2, "k2"));
            EXPECT_TRUE(d->synchronize());
        }
        EXPECT_EQ(writes->count, 0);
        EXPECT_EQ(d->stringForKey("k1"), "a");
        EXPECT_TRUE(d->objectForKey("gone").is_null());
        std::thread([d] { EXPECT_TRUE(d->setString("other", "k3")); }).join();
        EXPECT_EQ(writes->count, 1);
        EXPECT_TRUE(d->setString("b", "k1"));
    }
    EXPECT_EQ(writes->count, 2);
    { UserDefaults::Batch nothing(d); }
    EXPECT_EQ(writes->count, 2);
    FileManager::setWriteInterruptHook(nullptr);
    auto again = reopen();
    EXPECT_EQ(again->stringForKey("k1"), "b");
    EXPECT_EQ(again->integerForKey("k2"), 2);
    EXPECT_EQ(again->stringForKey("k3"), "other");
    EXPECT_TRUE(again->objectForKey("gone").is_null());
}

// Changes that end where they began leave the file as it is, unless someone
// else changed the file meanwhile: then it is made to hold the values again.
TEST_F(UserDefaultsTest, ChangesThatEndWhereTheyBeganWriteNothing) {
    auto d = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(d->setString("v", "s"));
    auto writes = countWrites(d);
    const auto setAndRestore = [&] {
        UserDefaults::Batch batch(d);
        EXPECT_TRUE(d->setString("x", "s"));
        EXPECT_TRUE(d->removeObjectForKey("s"));
        EXPECT_TRUE(d->setString("v", "s"));
    };
    setAndRestore();
    EXPECT_EQ(writes->count, 0);

    writes->failing = true;  // the file keeps "v"
    EXPECT_FALSE(d->setString("x", "s"));
    writes->failing = false;
    setAndRestore();
    EXPECT_EQ(writes->count, 1);
    EXPECT_TRUE(d->synchronize());

    // One value swapped for another of its length, in the same inode: only
    // the modification time tells the file changed. The time is set a second
    // on so a filesystem with coarse stamps shows it too.
    const auto rewriteInPlace = [&](const std::string& from, const std::string& to) {
        const std::string text = FileManager::readFile(d->path()).value_or("");
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        struct stat before {};
        ASSERT_EQ(::stat(d->path().c_str(), &before), 0);
        {
            std::fstream file(d->path(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff(at));
            file.write(to.data(), std::streamsize(to.size()));
            ASSERT_TRUE(file.good());
        }
        timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_sec += 1;
        ASSERT_EQ(::utimensat(AT_FDCWD, d->path().c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(d->path().c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case others[] = {
        {"replaced", [&] { ASSERT_TRUE(FileManager::writeFile(d->path(), "{\"s\": \"w\"}")); }},
        {"written over in place, same length", [&] { rewriteInPlace("\"v\"", "\"w\""); }},
        {"removed", [&] { ASSERT_TRUE(FileManager::removeItem(d->path())); }},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        c.change();
        const int before = writes->count;
        setAndRestore();
        EXPECT_EQ(writes->count, before + 1);
        EXPECT_EQ(FileManager::readFile(d->path()).value_or(""), "{\n \"s\": \"v\"\n}");
    }
    FileManager::setWriteInterruptHook(nullptr);
}
