#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "ScriptPackageMaker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Config.h"
#include "platform/sdk/PackageSignature.h"
#include "platform/sdk/ScriptPatchLoader.h"
#include "platform/sdk/ZipReader.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/ScriptContext.h"
#include "service/Service.h"

namespace fs = std::filesystem;
using namespace sdk;

namespace {

// A missing file yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One key pair, made on first use and shared by every test, so any package signed through it
// verifies against the key each fixture's loader was given.
ScriptPackageMaker& maker() {
    static ScriptPackageMaker m;
    return m;
}

// main.js includes helper.js twice, and the entry stored as lib/helper.js must be found by its
// file name alone. runs starts at 0 on helper's first execution and rises by one on each later
// one. So patched is 21*2+0 = 42 after one run and 43 after a second run in the same engine.
const ScriptPackageMaker::Entries kScripts = {
    {"main.js", "include('helper.js'); include('helper.js'); patched = helperValue * 2 + runs;"},
    {"lib/helper.js", "var helperValue = 21; var runs = (typeof runs === 'number') ? runs + 1 : 0;"},
    {"README.txt", "not a script"},
};

} // namespace

class ScriptPatchLoaderTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        // The fields are the public key, the app version and the static base. The request checked
        // further down shows the URL form: base/3.2.1/v1.zip.
        loader = ScriptPatchLoader::create({maker().publicKeyPEM(), "3.2.1", "https://static.example/zoq/static/app/js_script", {}});
        loader->setFetch([this](const std::string& url, ScriptPatchLoader::FetchCompletion done) {
            requested.push_back(url);
            auto body = served;
            auto error = serveError;
            // The body and error are copied when fetch is called, and the completion is always
            // deferred to the main queue, never called inside fetch.
            fnd::MainQueue::async([done, body, error] { done(body, error); });
        });
    }

    // Runs one update to version 1 and returns its error.
    std::optional<fnd::Error> update() {
        // The update always asks for version 1. Repeating it over an installed version 1 is how
        // several tests reinstall or repair.
        bool finished = false;
        std::optional<fnd::Error> result;
        loader->updateToVersion(1, [&](const std::optional<fnd::Error>& error) {
            finished = true;
            result = error;
        });
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return result;
    }

    double patchedValue() { return loader->context()->global("patched").toNumber(); }

    std::shared_ptr<ScriptPatchLoader> loader;
    std::vector<std::string> requested;
    std::string served;
    std::optional<fnd::Error> serveError;
};

TEST_F(ScriptPatchLoaderTest, GoodPackageInstallsAndRunsMainWhichIncludesAnotherScript) {
    // The raw signature and its base64 text must both verify. The second pass installs version 1
    // over itself.
    for (bool base64Key : {false, true}) {
        served = maker().package(kScripts, base64Key);
        ASSERT_FALSE(update()) << "base64 key: " << base64Key;
        EXPECT_EQ(requested.back(), "https://static.example/zoq/static/app/js_script/3.2.1/v1.zip");
        EXPECT_EQ(loader->installedVersion(), 1);
        auto installed = fs::path(loader->scriptDirectory());
        EXPECT_TRUE(fs::exists(installed / "main.js"));
        EXPECT_TRUE(fs::exists(installed / "helper.js")) << "installed by file name alone";
        EXPECT_FALSE(fs::exists(installed / "README.txt"));
    }
    fnd::Error error;
    ASSERT_TRUE(loader->run(&error)) << error.description;
    // helper.js ran once although included twice.
    EXPECT_EQ(patchedValue(), 42);
    // Every successful update runs main.js again in the same engine.
    ASSERT_TRUE(loader->run());
    EXPECT_EQ(patchedValue(), 43);
    // No temporary files are left behind.
    EXPECT_TRUE(!fs::exists(sandbox() + "/tmp") || fs::is_empty(sandbox() + "/tmp"));
}

TEST_F(ScriptPatchLoaderTest, ANewerPackageCopiesItsScriptsOverAndKeepsTheOthers) {
    served = maker().package(kScripts);
    ASSERT_FALSE(update());
    // The newer package has no helper.js, yet its main.js includes it. The first package's copy
    // must survive: 21 + 1 gives 22.
    served = maker().package({{"main.js", "include('helper.js'); patched = helperValue + 1;"}, {"extra.js", "x = 1;"}});
    ASSERT_FALSE(update());
    const std::string dir = loader->scriptDirectory();
    EXPECT_EQ(readFile(dir + "/main.js"), "include('helper.js'); patched = helperValue + 1;");
    EXPECT_EQ(readFile(dir + "/helper.js"), kScripts[1].second) << "a script the newer package lacks stays";
    EXPECT_TRUE(fs::exists(dir + "/extra.js"));
    ASSERT_TRUE(loader->run());
    EXPECT_EQ(patchedValue(), 22);
}

TEST_F(ScriptPatchLoaderTest, AVersionFolderOrInstallFolderReplacedByAFileIsRepaired) {
    served = maker().package(kScripts);
    const fs::path version = loader->scriptDirectory();
    const fs::path root = version.parent_path();
    // First the version folder and then its parent are deleted and replaced by a plain file. The
    // next update must rebuild the folders and install again.
    for (const fs::path& spoiled : {version, root}) {
        SCOPED_TRACE(spoiled.string());
        ASSERT_FALSE(update());
        fs::remove_all(spoiled);
        std::ofstream(spoiled) << "not a folder";
        ASSERT_FALSE(update());
        ASSERT_TRUE(fs::is_directory(version));
        EXPECT_EQ(readFile((version / "main.js").string()), kScripts[0].second);
        ASSERT_TRUE(loader->run());
        // The engine keeps state between passes and runs grows each time helper executes, so the
        // second pass gives more than 42.
        EXPECT_GE(patchedValue(), 42);
    }
}

// The same package at every start writes nothing; a script in place that
// differs from the package's (changed, or a link) is put back.
TEST_F(ScriptPatchLoaderTest, ThePackageInPlaceAgainWritesNoScript) {
    // Counts every write whose path lies under ScriptPatch; returning true lets each write go
    // ahead.
    int scriptWrites = 0;
    fnd::FileManager::setWriteInterruptHook([&](const std::string& target) {
        if (target.find("/ScriptPatch/") != std::string::npos) ++scriptWrites;
        return true;
    });
    served = maker().package(kScripts);
    ASSERT_FALSE(update());
    // Two writes, main.js and helper.js; README.txt is never written.
    EXPECT_EQ(scriptWrites, 2);
    const fs::path dir = loader->scriptDirectory();
    const auto before = fs::last_write_time(dir / "main.js");
    ASSERT_FALSE(update());
    EXPECT_EQ(scriptWrites, 2);
    EXPECT_EQ(fs::last_write_time(dir / "main.js"), before);
    EXPECT_EQ(loader->installedVersion(), 1);

    std::ofstream(dir / "helper.js") << "var helperValue = 0;";
    ASSERT_FALSE(update());
    EXPECT_EQ(readFile((dir / "helper.js").string()), kScripts[1].second);
    fs::rename(dir / "main.js", dir / "kept.js");
    // main.js becomes a link to a file with the same bytes, so only its being a link differs from
    // the package.
    fs::create_symlink(dir / "kept.js", dir / "main.js");
    ASSERT_FALSE(update());
    EXPECT_FALSE(fs::is_symlink(dir / "main.js"));
    // The two repairing updates added four writes to the first install's two.
    EXPECT_EQ(scriptWrites, 6);
    fnd::FileManager::setWriteInterruptHook(nullptr);
    ASSERT_TRUE(loader->run());
    EXPECT_EQ(patchedValue(), 42);
}

TEST_F(ScriptPatchLoaderTest, IncludeRefusesNamesOutsideTheScriptFolder) {
    fs::create_directories(sandbox() + "/Library");
    std::ofstream(sandbox() + "/Library/outside.js") << "escaped = true;";
    // include must throw for a parent path, an absolute path, a subfolder, "..", a name that is
    // not installed and a non-.js file. outside.js sets escaped, so an undefined escaped shows it
    // never ran.
    for (std::string name : {"../outside.js", "/etc/passwd", "sub/x.js", "..", "missing.js", "notes.txt"}) {
        served = maker().package({{"main.js", "try { include('" + name + "'); refused = false; } catch (e) { refused = true; }"}});
        ASSERT_FALSE(update());
        ASSERT_TRUE(loader->run());
        EXPECT_TRUE(loader->context()->global("refused").toBoolean()) << name;
        EXPECT_TRUE(loader->context()->global("escaped").isUndefined()) << name;
    }
    // An exception in main.js is reported, not swallowed.
    served = maker().package({{"main.js", "throw new Error('boom')"}});
    // A package whose main.js throws still installs; the failure shows only when run returns false
    // with the message.
    ASSERT_FALSE(update());
    fnd::Error error;
    EXPECT_FALSE(loader->run(&error));
    EXPECT_NE(error.description.find("boom"), std::string::npos) << error.description;
}

TEST_F(ScriptPatchLoaderTest, BadPackagesAreRefusedAndTheInstalledVersionStays) {
    served = maker().package(kScripts);
    ASSERT_FALSE(update());
    const std::string goodMain = readFile(loader->scriptDirectory() + "/main.js");

    ScriptPackageMaker otherKey;
    const ScriptPackageMaker::Entries evil = {{"main.js", "patched = -1;"}};
    std::string innerEvil = ScriptPackageMaker::zip(evil);
    std::string innerGood = ScriptPackageMaker::zip(kScripts);
    // Extra entries make the outer archive stored, so the marker's bytes lie verbatim and flipping
    // bit 0x20 changes one letter's case.
    std::string damaged = maker().package(evil, false, {{"notes.txt", "MARKER-MARKER-MARKER"}});
    damaged[damaged.find("MARKER-MARKER")] ^= 0x20; // the stored bytes no longer match their CRC

    struct Case {
        const char* what;
        std::string body;
        std::optional<fnd::Error> downloadError;
        std::string domain;
        long code;
    };
    // Each bad package must fail with the given domain and code and leave version 1 and its
    // main.js untouched.
    const std::string D = script_patch_error::kDomain;
    // Signature faults give kVerifyFailed. The "no inner archive" row also has an unusable key yet
    // expects kUnzipFailed, so a missing inner archive is reported before any signature check.
    // "two scripts of one name" fails because a/x.js and b/x.js both flatten to x.js. A download
    // error passes through with its own domain and code.
    std::vector<Case> cases = {
        {"signed with another key", otherKey.package(evil), {}, D, script_patch_error::kVerifyFailed},
        {"key of another archive",
         ScriptPackageMaker::zip({{"key", maker().sign(PackageSignature::md5Hex(innerGood))}, {"s.zip", innerEvil}}), {}, D,
         script_patch_error::kVerifyFailed},
        {"key of the upper-case digest",
         ScriptPackageMaker::zip({{"key", maker().sign("D41D8CD98F00B204E9800998ECF8427E")}, {"s.zip", innerEvil}}), {}, D,
         script_patch_error::kVerifyFailed},
        {"no key", ScriptPackageMaker::zip({{"s.zip", innerEvil}}), {}, D, script_patch_error::kVerifyFailed},
        {"garbage key", ScriptPackageMaker::zip({{"key", "not base64 !!"}, {"s.zip", innerEvil}}), {}, D,
         script_patch_error::kVerifyFailed},
        {"no inner archive", ScriptPackageMaker::zip({{"key", "x"}, {"main.js", "patched = -1;"}}), {}, D,
         script_patch_error::kUnzipFailed},
        {"traversal in the inner archive", maker().package({{"main.js", "patched = -1;"}, {"../../evil.js", "x"}}), {}, D,
         script_patch_error::kUnzipFailed},
        {"traversal in the package", maker().package(evil, false, {{"../escape.txt", "x"}}), {}, D,
         script_patch_error::kUnzipFailed},
        {"no script", maker().package({{"notes.txt", "x"}}), {}, D, script_patch_error::kUnzipFailed},
        {"two scripts of one name", maker().package({{"main.js", "patched = -1;"}, {"a/x.js", "1"}, {"b/x.js", "2"}}),
         {}, D, script_patch_error::kUnzipFailed},
        {"not a zip", "PK\x03\x04 this is not an archive", {}, D, script_patch_error::kUnzipFailed},
        {"truncated", maker().package(evil).substr(0, 200), {}, D, script_patch_error::kUnzipFailed},
        {"bad CRC", damaged, {}, D, script_patch_error::kUnzipFailed},
        {"download failed", "", fnd::Error(fnd::url_error::kDomain, fnd::url_error::kTimedOut, "timed out"),
         fnd::url_error::kDomain, fnd::url_error::kTimedOut},
    };
    for (const auto& c : cases) {
        served = c.body;
        serveError = c.downloadError;
        auto error = update();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain, c.domain) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what << ": " << error->description;
        EXPECT_EQ(loader->installedVersion(), 1) << c.what;
        EXPECT_EQ(readFile(loader->scriptDirectory() + "/main.js"), goodMain) << c.what;
    }
    // After every refusal, only the first package's two scripts remain, and no refused package's
    // traversal entry landed in the places checked.
    std::vector<std::string> scripts;
    for (auto& e : fs::directory_iterator(loader->scriptDirectory())) scripts.push_back(e.path().filename());
    std::sort(scripts.begin(), scripts.end());
    EXPECT_EQ(scripts, (std::vector<std::string>{"helper.js", "main.js"}));
    EXPECT_FALSE(fs::exists(sandbox() + "/evil.js"));
    EXPECT_FALSE(fs::exists(sandbox() + "/Library/evil.js"));
    EXPECT_FALSE(fs::exists(sandbox() + "/tmp/escape.txt"));
    // Only the installed folder remains: no staging or old copies.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(sandbox() + "/Library/ScriptPatch")) left.push_back(e.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"3.2.1"}));
    ASSERT_TRUE(loader->run());
    EXPECT_EQ(patchedValue(), 42);
}

// With nothing installed, run returns false and no context is created. With an empty public key,
// installPackage refuses the bytes as kVerifyFailed and installs nothing.
TEST_F(ScriptPatchLoaderTest, NothingInstalledRunsNothingAndNoKeyMeansNoInstall) {
    EXPECT_FALSE(loader->run());
    EXPECT_FALSE(loader->context()) << "the engine is not started for nothing";
    auto keyless = ScriptPatchLoader::create({"", "3.2.1", "https://static.example", {}});
    auto error = keyless->installPackage(maker().package(kScripts), 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, script_patch_error::kVerifyFailed);
    EXPECT_EQ(keyless->installedVersion(), 0);
    EXPECT_FALSE(keyless->run());
}

// The real road: the shared HTTP client against the stand-in over loopback TLS.
TEST_F(ScriptPatchLoaderTest, DownloadsThePackageOfItsOwnVersionFromTheStaticHost) {
    svc::Service service;
    ASSERT_TRUE(service.start());
    net::Config config = net::Config::current();
    config.trustedCAPEM = service.caCertificatePEM();
    net::Config::set(config);
    fnd::Settings::shared()->setString(ScriptPatchLoader::kPublicKeySetting, maker().publicKeyPEM());
    // The route uses the bundle's short version, so it is reached only if the loader built by
    // configFromSettings uses the same version.
    const std::string version = fnd::Bundle::mainBundle()->shortVersionString();
    const std::string path = "/zoq/static/app/js_script/" + version + "/v1.zip";
    const std::string package = maker().package(kScripts);
    service.route("GET", path, [&](const svc::ServiceRequest&) {
        return svc::ServiceReply::text(package, "application/zip");
    });

    loader = ScriptPatchLoader::create(ScriptPatchLoader::configFromSettings(service.staticBase()));
    ASSERT_FALSE(update());
    EXPECT_EQ(loader->installedVersion(), 1);
    auto log = service.state().requestLog(path);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].header("Cookie").empty()) << "a plain load, none of the app's headers";

    // An HTTP failure is an error and keeps what is installed.
    service.state().forceHTTPStatus(path, 500);
    auto error = update();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, fnd::url_error::kBadServerResponse);
    EXPECT_EQ(loader->installedVersion(), 1);
    ASSERT_TRUE(loader->run());
    EXPECT_EQ(patchedValue(), 42);
    service.stop();
}

// recover must turn the signed block back into the exact digest text with either PEM form, and
// verify must compare that text against the MD5 hex of the given bytes. A PEM whose body holds no
// usable key fails with the stated reason.
TEST(PackageSignatureTest, RecoversWithEitherPEMFormOnly) {
    const std::string digest = PackageSignature::md5Hex("inner archive bytes");
    const std::string block = maker().sign(digest);
    EXPECT_EQ(maker().publicKeyPKCS1PEM().rfind("-----BEGIN RSA PUBLIC KEY-----", 0), 0u);
    for (const auto& pem : {maker().publicKeyPEM(), maker().publicKeyPKCS1PEM()}) {
        EXPECT_EQ(PackageSignature::recover(pem, block), digest);
        EXPECT_TRUE(PackageSignature::verify(pem, block, "inner archive bytes"));
        EXPECT_FALSE(PackageSignature::verify(pem, block, "other bytes"));
    }
    std::string why;
    EXPECT_FALSE(PackageSignature::recover("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", block, &why));
    EXPECT_EQ(why, "no usable RSA public key");
}

// isSafeEntryName refuses empty names, ".." as any path segment, absolute paths, drive-letter
// prefixes, backslashes and an embedded NUL. A name with ".." inside a segment, such as a..b.js,
// passes, and so does a folder name ending in "/".
TEST(ZipReaderNames, SafeEntryNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    for (const Case& c : std::vector<Case>{
             {"main.js", true},
             {"lib/helper.js", true},
             {"dir/", true},
             {"a..b.js", true},
             {"..", false},
             {"../x.js", false},
             {"a/../../x.js", false},
             {"a/..", false},
             {"/etc/passwd", false},
             {"C:evil.js", false},
             {"c:/evil.js", false},
             {"a\\..\\x.js", false},
             {std::string("ok.js\0../../x", 13), false},
             {"", false},
         })
        EXPECT_EQ(ZipReader::isSafeEntryName(c.name), c.safe) << c.name;
}

// An archive read from memory reads as the same archive from a file: entries,
// or the refusal and its reason (cut short, damaged, not an archive, too large).
TEST(ZipReaderBytes, MemoryReadsAsTheFile) {
    const std::string good = ScriptPackageMaker::zip(kScripts);
    // Stored, so the helper script's text appears verbatim and one byte of it can be overwritten.
    std::string damaged = ScriptPackageMaker::zip(kScripts, true);
    damaged[damaged.find("helperValue")] = 'X';  // stored bytes no longer match their CRC
    // One file a process: suites of other build folders may run beside this one.
    const std::string path =
        (fs::temp_directory_path() / ("harvest-zip-bytes-" + std::to_string(::getpid()) + ".zip")).string();
    // Each case is written to the file and read both ways under the same limit (64u << 20 is 64
    // MiB; the last row allows 10 bytes). The two reads must agree on success, on the reason text,
    // and on every entry's name and data in order.
    for (const auto& [what, bytes, limit] : std::vector<std::tuple<std::string, std::string, size_t>>{
             {"whole", good, 64u << 20},
             {"cut short", good.substr(0, good.size() - 30), 64u << 20},
             {"damaged", damaged, 64u << 20},
             {"not an archive", "plain text", 64u << 20},
             {"empty", "", 64u << 20},
             {"too large", good, 10}}) {
        SCOPED_TRACE(what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string fromFile, fromMemory;
        const auto file = ZipReader::readAll(path, &fromFile, limit);
        const auto memory = ZipReader::readBytes(bytes, &fromMemory, limit);
        ASSERT_EQ(file.has_value(), memory.has_value());
        EXPECT_EQ(fromFile, fromMemory);
        // On refusal, only the two reason strings are compared.
        if (!file) continue;
        ASSERT_EQ(file->size(), memory->size());
        for (size_t i = 0; i < file->size(); ++i) {
            EXPECT_EQ((*file)[i].name, (*memory)[i].name);
            EXPECT_EQ((*file)[i].data, (*memory)[i].data);
        }
    }
    // readBytes also accepts a whole archive with its default reason pointer and size limit.
    EXPECT_TRUE(ZipReader::readBytes(good).has_value());
    fs::remove(path);
}
