/*
 * Tests the cache helpers. The size helpers report megabytes, and folder totals also include the
 * shared image loader's disk cache. The cache clearer empties a folder but keeps it, and wipes the
 * image cache. Each test writes its files under the sandbox cache folder through write.
 */
#include <filesystem>
#include <fstream>

#include "Tool/Category/UtilsMacro/UtilsMacro.h"
#include "platform/net/ImageLoader.h"
#include "platform/testing/HarvestTest.h"

namespace fs = std::filesystem;

namespace {

class UtilsMacroTest : public harness::HarvestTest {
protected:
    // Creates the parent folders first, so nested paths such as sub/deeper work, then fills the
    // file with that many bytes.
    fs::path write(const fs::path& p, size_t bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
        return p;
    }
};

TEST_F(UtilsMacroTest, SizesInMegabytesWithTheImageCache) {
    fs::path root = fs::path(sandbox()) / "Library/Caches/test";
    write(root / "a.bin", 1024 * 1024);
    write(root / "sub/b.bin", 512 * 1024);
    EXPECT_FLOAT_EQ(UtilsMacro::fileSizeAtPath((root / "a.bin").string()), 1.0f);
    EXPECT_EQ(UtilsMacro::fileSizeAtPath((root / "missing").string()), 0.0f);

    // A folder's own entry has a nonzero size. The expected total is therefore 1 MiB + 0.5 MiB =
    // 1.5 plus that entry, not just the file contents.
    float dirEntry = UtilsMacro::fileSizeAtPath((root / "sub").string());
    EXPECT_GT(dirEntry, 0.0f) << "folders count as entries";
    EXPECT_FLOAT_EQ(UtilsMacro::folderSizeAtPath(root.string()), 1.5f + dirEntry);

    // Storing a 256 KiB image in the shared loader raises the folder total by 0.25, to 1.75 plus
    // the folder entry.
    net::ImageLoader::shared()->storeImage("https://example.com/a.png", std::string(256 * 1024, 'p'));
    EXPECT_FLOAT_EQ(UtilsMacro::folderSizeAtPath(root.string()), 1.75f + dirEntry);
    EXPECT_EQ(UtilsMacro::folderSizeAtPath((root / "missing").string()), 0.0f) << "no cache size for a missing path";
}

TEST_F(UtilsMacroTest, ClearCacheEmptiesTheFolderAndTheImageCache) {
    fs::path root = fs::path(sandbox()) / "Library/Caches/test";
    write(root / "a.bin", 10);
    write(root / "sub/deeper/b.bin", 10);
    auto loader = net::ImageLoader::shared();
    loader->storeImage("https://example.com/a.png", "png");
    UtilsMacro::clearCache(root.string());
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_EQ(loader->diskCacheCount(), 0u);

    loader->storeImage("https://example.com/b.png", "png");
    UtilsMacro::clearCache((root / "missing").string());
    EXPECT_EQ(loader->diskCacheCount(), 0u) << "the image cache is cleaned in every case";
}

} // namespace
