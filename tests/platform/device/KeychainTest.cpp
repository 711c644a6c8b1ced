/*
 * Exercises Keychain, a store of one secret per service and account kept in a single owner-only
 * file in the sandbox, apart from the user defaults and with values stored encoded. A write hook
 * on FileManager counts or interrupts file writes, showing when the file is written. An unchanged
 * value writes nothing, and a KeychainBatch holds its thread's changes and writes them once at its
 * outermost end, merged over the file as it is then. Reads use the file as last read until another
 * writer changes it, and every failure comes back as a KeychainStatus.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/device/Keychain.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"

using namespace dev;
using fnd::FileManager;

class KeychainTest : public harness::HarvestTest {};

TEST_F(KeychainTest, OneItemPerServiceAndAccount) {
    KeychainStatus status = KeychainStatus::Success;
    // A missing item returns nothing and sets the status out-parameter to ItemNotFound.
    EXPECT_FALSE(Keychain::passwordForService("svc", "uuid", &status));
    EXPECT_EQ(status, KeychainStatus::ItemNotFound);

    EXPECT_EQ(Keychain::setPassword("uuid-1", "svc", "uuid"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::setPassword("other", "svc", "gesture"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::setPassword("elsewhere", "svc2", "uuid"), KeychainStatus::Success);
    // Same service and account: the new value replaces the old, and items under other accounts or
    // services are untouched.
    EXPECT_EQ(Keychain::setPassword("uuid-2", "svc", "uuid"), KeychainStatus::Success); // replaces
    EXPECT_EQ(Keychain::passwordForService("svc", "uuid", &status), "uuid-2");
    EXPECT_EQ(status, KeychainStatus::Success);
    EXPECT_EQ(Keychain::passwordForService("svc", "gesture"), "other");
    EXPECT_EQ(Keychain::passwordForService("svc2", "uuid"), "elsewhere");

    // Nine bytes including a NUL, a newline and a quote, checking that values are kept byte for
    // byte.
    const std::string binary("\0\xff\n\"quote", 9);
    EXPECT_EQ(Keychain::setPassword(binary, "svc", "bin"), KeychainStatus::Success);
    // In-process state is dropped, so this value must come back from the file.
    harness::resetProcessState(); // survives a restart
    EXPECT_EQ(Keychain::passwordForService("svc", "bin"), binary);

    EXPECT_EQ(Keychain::deletePasswordForService("svc", "uuid"), KeychainStatus::Success);
    // A second delete of the same item finds nothing.
    EXPECT_EQ(Keychain::deletePasswordForService("svc", "uuid"), KeychainStatus::ItemNotFound);
    EXPECT_FALSE(Keychain::contains("svc", "uuid"));
    EXPECT_TRUE(Keychain::contains("svc", "gesture"));

    // An empty service or account is a Param error for set, delete and read alike; an empty value
    // is allowed, as the batch test shows.
    EXPECT_EQ(Keychain::setPassword("x", "", "a"), KeychainStatus::Param);
    EXPECT_EQ(Keychain::deletePasswordForService("s", ""), KeychainStatus::Param);
    EXPECT_FALSE(Keychain::passwordForService("", "a", &status));
    EXPECT_EQ(status, KeychainStatus::Param);
}

TEST_F(KeychainTest, OwnerOnlyFileApartFromPreferences) {
    fnd::UserDefaults::standardUserDefaults()->setString("visible", "ZOQUserName");
    ASSERT_EQ(Keychain::setPassword("LT-secret-token", "session", "loginToken"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::path(), sandbox() + "/Library/Keychain/keychain.json");
    struct stat st {};
    ASSERT_EQ(stat(Keychain::path().c_str(), &st), 0);
    // Only the permission bits are compared: read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto prefs = FileManager::readFile(fnd::UserDefaults::standardUserDefaults()->path());
    ASSERT_TRUE(prefs);
    // The secret must not appear in the preferences file.
    EXPECT_EQ(prefs->find("LT-secret-token"), std::string::npos);
    const auto chain = FileManager::readFile(Keychain::path());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->find("LT-secret-token"), std::string::npos); // values are kept encoded (binary-safe)
}

TEST_F(KeychainTest, TheSameSecretStoredAgainWritesNothing) {
    int writes = 0;
    // The hook sees each write's target and lets it proceed by returning true; only writes to the
    // keychain file are counted.
    FileManager::setWriteInterruptHook([&](const std::string& target) {
        if (target == Keychain::path()) ++writes;
        return true;
    });
    EXPECT_EQ(Keychain::setPassword("LT-1", "session", "loginToken"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::setPassword("AT-1", "session", "accessToken"), KeychainStatus::Success);
    EXPECT_EQ(writes, 2);
    // Storing the value already held writes nothing.
    EXPECT_EQ(Keychain::setPassword("LT-1", "session", "loginToken"), KeychainStatus::Success);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Keychain::setPassword("LT-2", "session", "loginToken"), KeychainStatus::Success);
    // The same value under another service is a new item, so it is written.
    EXPECT_EQ(Keychain::setPassword("LT-2", "other", "loginToken"), KeychainStatus::Success);
    EXPECT_EQ(writes, 4);
    FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(Keychain::passwordForService("session", "loginToken"), "LT-2");
    EXPECT_EQ(Keychain::passwordForService("session", "accessToken"), "AT-1");
}

// A batch writes its thread's changes once, at its outermost end, over the
// file as it is then; the thread reads its held changes meanwhile.
TEST_F(KeychainTest, ABatchWritesOnceAndKeepsAnotherThreadsChange) {
    ASSERT_EQ(Keychain::setPassword("LT-1", "session", "loginToken"), KeychainStatus::Success);
    ASSERT_EQ(Keychain::setPassword("AT-1", "session", "accessToken"), KeychainStatus::Success);
    int writes = 0;
    FileManager::setWriteInterruptHook([&](const std::string& target) {
        if (target == Keychain::path()) ++writes;
        return true;
    });
    {
        KeychainBatch outer;
        EXPECT_EQ(Keychain::deletePasswordForService("session", "loginToken"), KeychainStatus::Success);
        // Inside a batch, reads and deletes see the thread's held changes, so the second delete
        // finds nothing.
        EXPECT_EQ(Keychain::deletePasswordForService("session", "loginToken"), KeychainStatus::ItemNotFound);
        {
            KeychainBatch inner;
            // An empty string is a stored value, read back as empty rather than missing.
            EXPECT_EQ(Keychain::setPassword("", "session", "loginToken"), KeychainStatus::Success);
            EXPECT_EQ(Keychain::setPassword("AT-2", "session", "accessToken"), KeychainStatus::Success);
        }
        // The inner batch ending writes nothing while the outer one is still open.
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(Keychain::passwordForService("session", "loginToken"), "");
        EXPECT_EQ(Keychain::passwordForService("session", "accessToken"), "AT-2");
        // Another thread neither sees this thread's held changes nor is held by them: its write
        // goes to the file at once and is the one write counted below.
        std::thread([] {
            EXPECT_EQ(Keychain::passwordForService("session", "accessToken"), "AT-1");  // not written yet
            EXPECT_EQ(Keychain::setPassword("uuid-1", "device", "uuid"), KeychainStatus::Success);
        }).join();
        EXPECT_EQ(writes, 1);
    }
    // The outer end writes once over the file as it is now, so the other thread's device item
    // survives beside the batch's changes.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Keychain::passwordForService("session", "loginToken"), "");
    EXPECT_EQ(Keychain::passwordForService("session", "accessToken"), "AT-2");
    EXPECT_EQ(Keychain::passwordForService("device", "uuid"), "uuid-1");
    {
        KeychainBatch nothing;  // changes that end where they began
        EXPECT_EQ(Keychain::setPassword("AT-3", "session", "accessToken"), KeychainStatus::Success);
        EXPECT_EQ(Keychain::setPassword("AT-2", "session", "accessToken"), KeychainStatus::Success);
    }
    // Setting a new value and then the stored one again leaves the file as it was, so no write
    // happens.
    EXPECT_EQ(writes, 2);
    FileManager::setWriteInterruptHook(nullptr);
}

// Of an item a batch holds a change of, another thread's later write is the newer and stays.
TEST_F(KeychainTest, AnotherThreadsLaterWriteOfAHeldItemWins) {
    ASSERT_EQ(Keychain::setPassword("AT-1", "session", "accessToken"), KeychainStatus::Success);
    {
        KeychainBatch batch;
        EXPECT_EQ(Keychain::setPassword("AT-2", "session", "accessToken"), KeychainStatus::Success);
        EXPECT_EQ(Keychain::setPassword("LT-2", "session", "loginToken"), KeychainStatus::Success);
        // This write comes after the batch's AT-2, so at the batch's end it stays as the newer
        // value, while the batch's loginToken is still written.
        std::thread([] { EXPECT_EQ(Keychain::setPassword("AT-3", "session", "accessToken"), KeychainStatus::Success); })
            .join();
    }
    EXPECT_EQ(Keychain::passwordForService("session", "accessToken"), "AT-3");
    EXPECT_EQ(Keychain::passwordForService("session", "loginToken"), "LT-2");
}

TEST_F(KeychainTest, ReportsFailures) {
    ASSERT_EQ(Keychain::setPassword("v1", "svc", "acct"), KeychainStatus::Success);

    // A write that dies before the rename leaves the old item readable.
    FileManager::setWriteInterruptHook([](const std::string&) { return false; });
    EXPECT_EQ(Keychain::setPassword("v2", "svc", "acct"), KeychainStatus::IOError);
    FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(Keychain::passwordForService("svc", "acct"), "v1");

    // A corrupt file is reported, not read as "no item".
    ASSERT_TRUE(FileManager::writeFile(Keychain::path(), "{\"items\": [", 0600));
    KeychainStatus status = KeychainStatus::Success;
    EXPECT_FALSE(Keychain::passwordForService("svc", "acct", &status));
    EXPECT_EQ(status, KeychainStatus::Decode);
    // Deleting from an undecodable file also reports Decode rather than ItemNotFound.
    EXPECT_EQ(Keychain::deletePasswordForService("svc", "acct"), KeychainStatus::Decode);
    EXPECT_EQ(Keychain::setPassword("v3", "svc", "acct"), KeychainStatus::Success); // a set starts it afresh
    EXPECT_EQ(Keychain::passwordForService("svc", "acct"), "v3");

    // Unwritable: a plain file where the keychain folder should be.
    ASSERT_TRUE(FileManager::removeItem(sandbox() + "/Library/Keychain"));
    // With a plain file where the folder should be, the keychain file cannot be written, so the
    // set fails with IOError.
    ASSERT_TRUE(FileManager::writeFile(sandbox() + "/Library/Keychain", "x"));
    EXPECT_EQ(Keychain::setPassword("v4", "svc", "acct"), KeychainStatus::IOError);
}

// Reads are answered from the file as last read while it is unchanged; a
// change by another writer (another process on the same sandbox) is seen at
// the next read, however it was written.
TEST_F(KeychainTest, AnotherWritersChangeIsSeenAtTheNextRead) {
    // Builds keychain file text holding one svc/acct item with the given encoded data.
    const auto itemsFile = [](const std::string& encoded) {
        return "{\"items\": [{\"service\": \"svc\", \"account\": \"acct\", \"data\": \"" + encoded + "\"}]}";
    };
    // One encoded value swapped for another of its length, in the same inode:
    // only the modification time tells the file changed. The time is set a
    // second on so a filesystem with coarse stamps shows it too.
    const auto rewriteInPlace = [](const std::string& from, const std::string& to) {
        // Finds where the current encoded value sits in the file's text.
        const std::string text = FileManager::readFile(Keychain::path()).value_or("");
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        struct stat before {};
        ASSERT_EQ(::stat(Keychain::path().c_str(), &before), 0);
        {
            // Opening for read and write without truncating overwrites bytes in place, keeping the
            // same inode and size.
            std::fstream file(Keychain::path(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff(at));
            file.write(to.data(), std::streamsize(to.size()));
            ASSERT_TRUE(file.good());
        }
        // utimensat takes the access time first and then the modification time; only the
        // modification time is moved forward.
        timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_sec += 1;
        ASSERT_EQ(::utimensat(AT_FDCWD, Keychain::path().c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(Keychain::path().c_str(), &after), 0);
        // Confirms that only the modification time tells the changed file apart.
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::optional<std::string> seen;
        KeychainStatus status;
    };
    // Each case changes the file from outside, then gives the value and status the next read must
    // return. A rename brings a new inode, a longer in-place write changes the size, and a
    // same-length rewrite changes only the time. A truncated document reports Decode, and a
    // removed file reports ItemNotFound.
    const Case cases[] = {
        {"replaced by a rename", [&] { ASSERT_TRUE(FileManager::writeFile(Keychain::path(), itemsFile("b25l"), 0600)); },
         "one", KeychainStatus::Success},
        {"written over in place, longer", [&] { std::ofstream(Keychain::path(), std::ios::trunc) << itemsFile("bG9uZ2Vy"); },
         "longer", KeychainStatus::Success},
        {"written over in place, same length", [&] { rewriteInPlace("b2xk", "dHdv"); }, "two", KeychainStatus::Success},
        {"made unreadable", [&] { std::ofstream(Keychain::path(), std::ios::trunc) << "{\"items\": ["; },
         std::nullopt, KeychainStatus::Decode},
        {"removed", [&] { ASSERT_TRUE(FileManager::removeItem(Keychain::path())); }, std::nullopt,
         KeychainStatus::ItemNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh set and read, so the store holds a last-read copy of the
        // file to compare against.
        ASSERT_EQ(Keychain::setPassword("old", "svc", "acct"), KeychainStatus::Success);
        ASSERT_EQ(Keychain::passwordForService("svc", "acct"), "old");
        c.change();
        KeychainStatus status = KeychainStatus::Success;
        EXPECT_EQ(Keychain::passwordForService("svc", "acct", &status), c.seen);
        EXPECT_EQ(status, c.status);
    }
}
