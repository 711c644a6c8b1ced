/*
 * Checks the file helpers inside a per-test sandbox, which the tests expect to start empty. The
 * helpers cover standard folders made on demand and whole-file reads and writes. They also cover
 * listing, moving, copying, path-string helpers, atomic writes and unique temporary names. The
 * last test resets process state so the main bundle is looked up again under a changed
 * environment.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class FileManagerTest : public harness::HarvestTest {};

TEST_F(FileManagerTest, StandardFoldersAreMadeOnFirstUse) {
    // Documents is absent until documentsDirectory() is first called; afterwards all four folders
    // exist.
    EXPECT_FALSE(FileManager::fileExists(sandbox() + "/Documents"));
    EXPECT_EQ(FileManager::documentsDirectory(), sandbox() + "/Documents");
    EXPECT_EQ(FileManager::cachesDirectory(), sandbox() + "/Library/Caches");
    EXPECT_EQ(FileManager::temporaryDirectory(), sandbox() + "/tmp");
    for (const char* d : {"/Documents", "/Library", "/Library/Caches", "/tmp"})
        EXPECT_TRUE(FileManager::isDirectory(sandbox() + d)) << d;
}

TEST_F(FileManagerTest, FilesAndFolders) {
    const std::string docs = FileManager::documentsDirectory();
    const std::string file = FileManager::join(docs, "adPic.jpg");
    // A missing file gives no size and no contents, rather than zero and an empty string.
    EXPECT_FALSE(FileManager::fileSize(file));
    EXPECT_FALSE(FileManager::readFile(file));
    // The explicit length keeps the leading NUL, so six bytes go in and six come back.
    ASSERT_TRUE(FileManager::writeFile(file, std::string("\0\x01jpeg", 6)));
    EXPECT_EQ(FileManager::fileSize(file), 6u);
    EXPECT_EQ(FileManager::readFile(file), std::string("\0\x01jpeg", 6));
    ASSERT_TRUE(FileManager::writeFile(file, "v2")); // replaces
    EXPECT_EQ(FileManager::readFile(file), "v2");
    EXPECT_FALSE(FileManager::isDirectory(file));

    EXPECT_TRUE(FileManager::createDirectory(docs + "/a/b/c"));
    EXPECT_TRUE(FileManager::writeFile(docs + "/a/b/c/x.txt", "x"));
    // The listing names direct children only, in this order; the nested x.txt does not appear.
    EXPECT_EQ(FileManager::contentsOfDirectory(docs), (std::vector<std::string>{"a", "adPic.jpg"}));
    // Listing a file instead of a folder gives an empty result.
    EXPECT_TRUE(FileManager::contentsOfDirectory(file).empty());
    // Removal takes the whole tree under a, and removing something absent still reports success.
    EXPECT_TRUE(FileManager::removeItem(docs + "/a"));
    EXPECT_FALSE(FileManager::fileExists(docs + "/a"));
    EXPECT_TRUE(FileManager::removeItem(docs + "/never-there"));

    EXPECT_TRUE(FileManager::moveItem(file, docs + "/moved.jpg"));
    EXPECT_FALSE(FileManager::fileExists(file));
    EXPECT_TRUE(FileManager::copyItem(docs + "/moved.jpg", file));
    // Copying onto an existing file fails and leaves that file as it was.
    EXPECT_FALSE(FileManager::copyItem(docs + "/moved.jpg", file)); // never overwrites

    EXPECT_EQ(FileManager::lastPathComponent("/a/b/pic.tar.gz"), "pic.tar.gz");
    EXPECT_EQ(FileManager::pathExtension("/a/b/pic.tar.gz"), "gz");
    // A name that only starts with a dot has no extension.
    EXPECT_EQ(FileManager::pathExtension("/a/.hidden"), "");
    // Joining collapses the doubled slash between the parts.
    EXPECT_EQ(FileManager::join("/a/", "/b"), "/a/b");
}

// Only a regular file reads; a pipe in a file's place is refused, not waited on.
TEST_F(FileManagerTest, ReadsRegularFilesOnly) {
    const std::string docs = FileManager::documentsDirectory();
    ASSERT_TRUE(FileManager::writeFile(docs + "/empty", ""));
    ASSERT_TRUE(FileManager::writeFile(docs + "/big", std::string(100000, 'b')));
    ASSERT_TRUE(FileManager::createDirectory(docs + "/folder"));
    // A FIFO with no writer would block a plain open for reading, so the read must turn
    // non-regular files away first.
    ASSERT_EQ(::mkfifo((docs + "/pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::optional<std::string> read;
    } cases[] = {
        {"empty", ""}, {"big", std::string(100000, 'b')}, {"folder", std::nullopt}, {"pipe", std::nullopt},
        {"missing", std::nullopt},
    };
    // An empty file reads as an empty string, distinct from the no value given for a folder, a
    // pipe or a missing name.
    for (const auto& c : cases) EXPECT_EQ(FileManager::readFile(docs + "/" + c.name), c.read) << c.name;
}

TEST_F(FileManagerTest, AtomicWriteAppliesModeAndLeavesNoTemporary) {
    const std::string path = FileManager::join(FileManager::libraryDirectory(), "secret.json");
    ASSERT_TRUE(FileManager::writeFile(path, "{}", 0600));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The requested mode is applied, and a listing holding only secret.json shows no temporary
    // file is left beside it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FileManager::contentsOfDirectory(FileManager::libraryDirectory()),
              (std::vector<std::string>{"secret.json"}));

    // The hook's false answer cuts the write short; the failed write must leave the old contents
    // in place.
    FileManager::setWriteInterruptHook([](const std::string&) { return false; });
    EXPECT_FALSE(FileManager::writeFile(path, "{\"half\":"));
    FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(FileManager::readFile(path), "{}");
}

TEST_F(FileManagerTest, UniqueTemporaryPathsDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string p = FileManager::uniqueTemporaryPath("upload", "jpg");
        // Each name lies in the sandbox tmp folder, starts with the prefix and a dash, ends in the
        // extension, and never repeats across 200 calls.
        EXPECT_EQ(p.rfind(sandbox() + "/tmp/upload-", 0), 0u) << p;
        EXPECT_EQ(FileManager::pathExtension(p), "jpg");
        EXPECT_TRUE(seen.insert(p).second);
    }
}

TEST_F(FileManagerTest, BundleFindsResourcesAndVersion) {
    auto bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle->shortVersionString(), "3.2.0");
    EXPECT_EQ(bundle->bundleVersion(), "320");
    EXPECT_EQ(bundle->displayName(), "禾澜通");
    const std::string info = bundle->pathForResource("Info", "json");
    EXPECT_FALSE(info.empty());
    // The extension may come separately, inside the name, or with a leading dot; all three find
    // the same file.
    EXPECT_EQ(bundle->pathForResource("Info.json"), info);
    EXPECT_EQ(bundle->pathForResource("Info", ".json"), info);
    EXPECT_EQ(bundle->pathForResource("missing", "png"), "");
    // Names that climb out with .. or are absolute give an empty path.
    EXPECT_EQ(bundle->pathForResource("../CMakeLists", "txt"), ""); // never leaves the folder
    EXPECT_EQ(bundle->pathForResource("/etc/passwd"), "");

    // HARVEST_RESOURCES points elsewhere; without Info.json the defaults apply.
    const std::string other = sandbox() + "/res";
    ASSERT_TRUE(FileManager::writeFile(other + "/images/icon.png", "png"));
    setenv("HARVEST_RESOURCES", other.c_str(), 1);
    // Resetting process state makes mainBundle build a new bundle that reads HARVEST_RESOURCES;
    // unsetting the variable right after shows the bundle keeps the path it read.
    harness::resetProcessState();
    auto moved = Bundle::mainBundle();
    unsetenv("HARVEST_RESOURCES");
    EXPECT_EQ(moved->resourcePath(), other);
    EXPECT_EQ(moved->pathForResource("images/icon", "png"), other + "/images/icon.png");
    // With no Info.json under the new path, the version falls back to 1.0.0.
    EXPECT_EQ(moved->shortVersionString(), "1.0.0");
}
