/*
 * Tests ZOQScriptPatchService's script updates against the fixture's service, which hosts signed
 * script packages for each client version. SetUp makes a ScriptPackageHost with a fresh key pair.
 * It also puts the service's static base and the host's public key into the shared settings, so
 * each update() fetches, checks, unpacks and runs the package published for kClientVersion.
 * update() starts one updateScripts call and waits for its callback. runs() reads the `runs`
 * counter that the scripts keep in the loader's script context, so each run of main.js shows up as
 * an increment.
 */
#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "core/network/QVMConfig.h"
#include "core/services/ZOQScriptPatchService.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/sdk/PackageSignature.h"
#include "platform/sdk/ScriptPatchLoader.h"
#include "platform/web/ScriptContext.h"
#include "service/ScriptPackageHost.h"
#include "tests/platform/net/StandInFixture.h"

namespace fs = std::filesystem;
using svc::ScriptPackageHost;
namespace patch_error = sdk::script_patch_error;

class ScriptPatchServiceTest : public StandInTest {
protected:
    // Packages are published under this version, and the installed script folder is expected to
    // carry this name; the version in the package path is why the "9.9.9" package is never
    // fetched.
    static constexpr const char* kClientVersion = "3.2.0"; // the bundle's

    void SetUp() override {
        StandInTest::SetUp();
        // The host has to exist before its public key is read into the settings below; a new key
        // pair per test keeps signatures from leaking between tests.
        host_ = std::make_unique<ScriptPackageHost>(service(), ScriptPackageHost::makeKeyPair());
        fnd::Settings::shared()->setString(QVMConfig::kStaticBaseKey, service().staticBase());
        fnd::Settings::shared()->setString(sdk::ScriptPatchLoader::kPublicKeySetting, host_->publicKeyPEM());
    }
    void TearDown() override {
        host_.reset();
        StandInTest::TearDown();
    }

    // An empty `error` means the update succeeded; `ran` tells whether the scripts were evaluated.
    struct Outcome {
        std::optional<fnd::Error> error;
        bool ran = false;
    };
    // One update through the service, as at launch or return to the foreground.
    Outcome update() {
        // Held in a shared_ptr so the callback still has somewhere to write if it fires after
        // update() has returned; the optional records whether it fired at all.
        auto out = std::make_shared<std::optional<Outcome>>();
        ZOQScriptPatchService::sharedZOQScriptPatchService()->updateScripts(
            [out](const std::optional<fnd::Error>& e, bool ran) { *out = Outcome{e, ran}; });
        // If the callback never comes, the test fails here instead of hanging, and value_or hands
        // back an empty Outcome (no error, not run).
        EXPECT_TRUE(waitFor([out] { return out->has_value(); }));
        return out->value_or(Outcome{});
    }

    int runs() {
        auto context = ZOQScriptPatchService::sharedZOQScriptPatchService()->loader()->context();
        // Yields 0 when no context exists yet, or when no script has defined `runs`, so a count of
        // 0 means nothing has run.
        return context ? context->evaluate("typeof runs === 'number' ? runs : 0").value.toInt32() : 0;
    }
    std::string scriptDirectory() { return ZOQScriptPatchService::sharedZOQScriptPatchService()->loader()->scriptDirectory(); }

    // main.js includes util.js and adds `util` (1) to the previous `runs`: the first run gives
    // 0+1=1 and the second 1+1=2. Each run of this package therefore raises the count by one, and
    // a count above 0 also shows that the include was resolved.
    static inline const ScriptPackageHost::Entries kScripts{
        {"main.js", "include('util.js'); var runs = (typeof runs === 'number' ? runs : 0) + util;"},
        {"util.js", "var util = 1;"}};

    std::unique_ptr<ScriptPackageHost> host_;
};

TEST_F(ScriptPatchServiceTest, SignedPackageIsInstalledAndRunAtEveryUpdate) {
    host_->publish(kClientVersion, 1, kScripts);
    // If the loader fetched this package, runs() would read 100 instead of 1.
    host_->publish("9.9.9", 1, {{"main.js", "var runs = 100;"}}); // another client version's package

    auto first = update();
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(first.ran);
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(fs::exists(scriptDirectory() + "/util.js"));
    EXPECT_EQ(fs::path(scriptDirectory()).filename(), kClientVersion);

    // Return to the foreground: fetched, checked and run again.
    EXPECT_TRUE(update().ran);
    EXPECT_EQ(runs(), 2);

    // Two requests for the package path, one for each update, shows that nothing was served from a
    // cache.
    auto fetched = service().state().requestLog(ScriptPackageHost::packagePath(kClientVersion, 1));
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_TRUE(service().state().requestLog(ScriptPackageHost::packagePath("9.9.9", 1)).empty());
    // A plain load: none of the client's API headers.
    EXPECT_EQ(fetched[0].header("accessToken"), "");
    EXPECT_EQ(fetched[0].header("Cookie"), "");
}

// After a good install, each bad package has to fail with a script-patch error, run nothing, and
// leave the count at 1.
TEST_F(ScriptPatchServiceTest, RefusedPackagesRunNothingAndKeepTheInstalledScripts) {
    host_->publish(kClientVersion, 1, kScripts);
    ASSERT_TRUE(update().ran);
    ASSERT_EQ(runs(), 1);

    // Any case that ran this inner archive would push runs() to 1000.
    const std::string evilInner = ScriptPackageHost::zip({{"main.js", "var runs = 1000;"}});
    const std::string goodInner = ScriptPackageHost::zip(kScripts);
    ScriptPackageHost stranger(service(), ScriptPackageHost::makeKeyPair());
    struct Case {
        const char* what;
        std::string package;
        long code;
    };
    // The first case builds the outer archive by hand: a key entry signed over the MD5 hex of the
    // good inner archive, placed beside the evil one, so the digest no longer matches. The
    // traversal cases are signed by the right key and are expected to fail at unpacking, not at
    // verification.
    const Case cases[] = {
        {"inner archive swapped, old key kept",
         ScriptPackageHost::zip({{"key", host_->sign(sdk::PackageSignature::md5Hex(goodInner))}, {"scripts.zip", evilInner}}),
         patch_error::kVerifyFailed},
        {"signed by another key", stranger.package({{"main.js", "var runs = 1000;"}}), patch_error::kVerifyFailed},
        {"no key", ScriptPackageHost::zip({{"scripts.zip", evilInner}}), patch_error::kVerifyFailed},
        {"inner entry leaves the folder", host_->package({{"../main.js", "var runs = 1000;"}, {"main.js", "var runs = 1000;"}}),
         patch_error::kUnzipFailed},
        {"inner entry with an absolute path", host_->package({{"/tmp/main.js", "var runs = 1000;"}}),
         patch_error::kUnzipFailed},
        {"outer entry leaves the folder", host_->package({{"main.js", "var runs = 1000;"}}, {{"../../evil.js", "x"}}),
         patch_error::kUnzipFailed},
        {"not an archive", "PK garbage", patch_error::kUnzipFailed},
    };
    // Each case republishes under the same version and number, replacing the bytes of the case
    // before it.
    for (const auto& c : cases) {
        host_->publishBytes(kClientVersion, 1, c.package);
        auto out = update();
        ASSERT_TRUE(out.error) << c.what;
        EXPECT_EQ(out.error->domain, patch_error::kDomain) << c.what;
        EXPECT_EQ(out.error->code, c.code) << c.what;
        EXPECT_FALSE(out.ran) << c.what;
        EXPECT_EQ(runs(), 1) << c.what;
    }
    // Traversal entries would have landed next to the install folder; this checks that no main.js
    // appeared there.
    EXPECT_FALSE(fs::exists(fs::path(scriptDirectory()).parent_path() / "main.js"));

    // A missing package is the request's own error; the installed scripts stay.
    service().state().forceHTTPStatus(ScriptPackageHost::packagePath(kClientVersion, 1), 404);
    auto missing = update();
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->domain, patch_error::kDomain);
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(fs::exists(scriptDirectory() + "/main.js"));

    // A good package runs again, and the count of 2 shows the context survived every refusal.
    host_->publish(kClientVersion, 1, kScripts);
    EXPECT_TRUE(update().ran);
    EXPECT_EQ(runs(), 2);
}

// main.js tries four names, one leaving the folder, one absolute, one in a subfolder and one
// missing, and records each one whose include throws. The second update comes after outside.js is
// written next to the install folder, so an include that left the folder would find a real file
// and set runs to 50.
TEST_F(ScriptPatchServiceTest, IncludeReadsOnlyTheInstalledFolder) {
    host_->publish(kClientVersion, 1,
                   {{"main.js", "var blocked = [];"
                                "['../outside.js', '/etc/hostname', 'sub/x.js', 'missing.js'].forEach(function (n) {"
                                "  try { include(n); } catch (e) { blocked.push(n); } });"
                                "var runs = 1;"}});
    ASSERT_TRUE(update().ran);
    fnd::FileManager::writeFile((fs::path(scriptDirectory()).parent_path() / "outside.js").string(), "var runs = 50;");
    ASSERT_TRUE(update().ran);
    auto context = ZOQScriptPatchService::sharedZOQScriptPatchService()->loader()->context();
    EXPECT_EQ(context->evaluate("blocked.join(',')").value.toString(), "../outside.js,/etc/hostname,sub/x.js,missing.js");
    EXPECT_EQ(runs(), 1);
}

// Without the public-key setting, verification fails and nothing is placed in the script folder.
TEST_F(ScriptPatchServiceTest, WithoutAKeySettingNothingIsInstalled) {
    fnd::Settings::shared()->remove(sdk::ScriptPatchLoader::kPublicKeySetting);
    host_->publish(kClientVersion, 1, kScripts);
    auto out = update();
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, patch_error::kVerifyFailed);
    EXPECT_FALSE(fs::exists(scriptDirectory() + "/main.js"));
}

// The embedded stand-in makes its signing key aside: the package, published
// before the key exists, is signed at its first request, and the loader,
// made before the key was set, reads it when it checks the package.
TEST_F(ScriptPatchServiceTest, AKeyThatComesAfterTheLoaderStillChecksThePackage) {
    // The host takes its key pair from a shared future, so it cannot sign until the promise is
    // fulfilled in the main-queue task.
    std::promise<ScriptPackageHost::KeyPair> keys;
    host_ = std::make_unique<ScriptPackageHost>(service(), keys.get_future().share());
    // An empty key in the settings at the start means the check can only pass if the key is read
    // after the task below sets it.
    fnd::Settings::shared()->setString(sdk::ScriptPatchLoader::kPublicKeySetting, "");
    host_->publish(kClientVersion, 1, kScripts);
    auto made = ScriptPackageHost::makeKeyPair();
    fnd::MainQueue::async([&] {
        fnd::Settings::shared()->setString(sdk::ScriptPatchLoader::kPublicKeySetting, made.publicKeyPEM);
        keys.set_value(made);
    });
    auto outcome = update();
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(runs(), 1);

    // A stop flag that is already set has to abort key generation with a runtime_error.
    std::atomic<bool> stop{true};
    EXPECT_THROW(ScriptPackageHost::makeKeyPair(1024, &stop), std::runtime_error);
}

// The embedded stand-in keeps its signing key with its data: a later start
// reads the same pair back; a file that holds no usable key is replaced.
TEST_F(ScriptPatchServiceTest, AKeptKeyPairIsReadBackAndADamagedOneMadeAgain) {
    // keptKeyPair is expected to create this file and leave it readable and writable by the owner
    // only.
    const std::string file = sandbox() + "/StandIn/ScriptPackageKey.pem";
    const auto made = ScriptPackageHost::keptKeyPair(file);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const auto kept = ScriptPackageHost::keptKeyPair(file);
    EXPECT_EQ(kept.privateKeyPEM, made.privateKeyPEM);
    EXPECT_EQ(kept.publicKeyPEM, made.publicKeyPEM);
    // A signature made with the pair read back has to verify against the first pair's public key,
    // so the read-back key is the same working key.
    ScriptPackageHost signer(service(), kept);
    std::string why;
    EXPECT_TRUE(sdk::PackageSignature::verify(made.publicKeyPEM, signer.sign(sdk::PackageSignature::md5Hex("x")), "x", &why))
        << why;

    // Both text that is no key and an empty file have to produce a new pair, and the file is
    // rewritten to hold the new private key PEM.
    for (const std::string damage : {"not a key", ""}) {
        ASSERT_TRUE(fnd::FileManager::writeFile(file, damage));
        const auto again = ScriptPackageHost::keptKeyPair(file);
        EXPECT_NE(again.publicKeyPEM, made.publicKeyPEM);
        EXPECT_EQ(fnd::FileManager::readFile(file).value_or(""), again.privateKeyPEM);
    }
}
