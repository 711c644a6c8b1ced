#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Options.h"
#include "app/ServiceHost.h"
#include "core/network/QVMConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/sdk/ScriptPatchLoader.h"
#include "platform/testing/HarvestTest.h"
#include "service/ScriptPackageHost.h"
#include "service/Service.h"

namespace {

// A running stand-in (its own CA), as harvest-service is, and the CA file it writes.
class ServiceHostTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        service_ = std::make_unique<svc::Service>();
        ASSERT_TRUE(service_->start());
        caFile_ = sandbox() + "/service-ca.pem";
        std::ofstream(caFile_) << service_->caCertificatePEM();
    }
    void TearDown() override {
        net::Config::set({});
        service_.reset();
        HarvestTest::TearDown();
    }
    // A GET of a static file through the client's HTTP stack: the transport error, if any.
    std::optional<fnd::Error> fetch() {
        auto done = std::make_shared<bool>(false);
        auto error = std::make_shared<std::optional<fnd::Error>>();
        net::HTTPRequest request;
        request.url = fnd::Settings::get(QVMConfig::kStaticBaseKey) + "/static/app/switches/zoq_robo-advisor_switch.json";
        net::HTTPClient::shared()->send(request, [done, error](const net::HTTPResponse&, const std::optional<fnd::Error>& e) {
            *error = e;
            *done = true;
        });
        EXPECT_TRUE(waitFor([done] { return *done; }));
        return *error;
    }

    std::unique_ptr<svc::Service> service_;
    std::string caFile_;
};

TEST_F(ServiceHostTest, RunningServiceIsReachedThroughItsCA) {
    struct Case {
        const char* name;
        bool option;  // --ca FILE
        bool setting; // "net.trustedCAPath"
        bool reached;
    };
    const Case cases[] = {
        {"option", true, false, true},
        {"setting", false, true, true},
        {"neither: the certificate is not trusted", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::Config::set({});
        auto settings = fnd::Settings::shared();
        settings->remove(app::ServiceHost::kTrustedCAPathSetting);
        if (c.setting) settings->setString(app::ServiceHost::kTrustedCAPathSetting, caFile_);
        app::ServiceHost host;
        std::string error;
        ASSERT_TRUE(host.start(service_->apiBase(), error, c.option ? caFile_ : "")) << error;
        EXPECT_FALSE(host.embedded());
        EXPECT_EQ(settings->string(QVMConfig::kAPIBaseKey), service_->apiBase());
        EXPECT_EQ(fetch().has_value(), !c.reached);
    }
}

TEST_F(ServiceHostTest, UnreadableCAStopsTheStart) {
    app::ServiceHost host;
    std::string error;
    const std::string missing = sandbox() + "/missing.pem";
    EXPECT_FALSE(host.start(service_->apiBase(), error, missing));
    EXPECT_NE(error.find(missing), std::string::npos);
}

// The embedded stand-in keeps its state in the sandbox: the next run on it continues.
TEST_F(ServiceHostTest, TheEmbeddedStandInContinuesFromTheSandbox) {
    {
        app::ServiceHost first;
        std::string error;
        ASSERT_TRUE(first.start("", error)) << error;
        svc::ServiceRequest wrong;
        wrong.method = "POST";
        wrong.path = "/app/appLogin";
        wrong.params = {{"loginID", "harvest"}, {"password", svc::ServiceState::md5Hex("wrong")}};
        first.embedded()->handle(wrong);
        ASSERT_EQ(first.embedded()->state().loginFailures("harvest"), 1);
        std::string busy;
        EXPECT_FALSE(app::ServiceHost().start("", busy)) << "one stand-in per sandbox at a time";
        EXPECT_NE(busy.find("in use"), std::string::npos) << busy;
    }
    EXPECT_TRUE(std::ifstream(sandbox() + "/StandIn/state.sqlite").good());
    app::ServiceHost second;
    std::string error;
    ASSERT_TRUE(second.start("", error)) << error;
    EXPECT_EQ(second.embedded()->state().loginFailures("harvest"), 1);
}

// The embedded stand-in answers at the address of the sandbox's last run, so
// what the client keeps by address (pictures, pages) is found again; when
// another program holds that address it takes any free port.
TEST_F(ServiceHostTest, TheEmbeddedStandInKeepsItsAddressFromRunToRun) {
    // Other tests run beside this one and may take a kept port between two
    // runs: a move is a fault only when the kept ports were free. A run
    // (its ports read before it starts) reports its address, or none when it
    // moved because another program held them.
    const auto runAgain = [this](std::string& base) {
        std::ifstream in(sandbox() + "/StandIn/ports");
        svc::Service::Options kept;
        const bool read = bool(in >> kept.port >> kept.plainPort);
        {
            app::ServiceHost host;
            std::string error;
            ASSERT_TRUE(host.start("", error)) << error;
            base = host.apiBase();
        }
        if (!read || std::stoi(base.substr(base.rfind(':') + 1)) == kept.port) return;
        svc::Service probe(kept);
        if (!probe.start()) base.clear();
    };
    std::string firstBase, error;
    {
        app::ServiceHost first;
        ASSERT_TRUE(first.start("", error)) << error;
        firstBase = first.apiBase();
    }
    std::string againBase;
    ASSERT_NO_FATAL_FAILURE(runAgain(againBase));
    if (againBase.empty()) GTEST_SKIP() << "another program took " << firstBase << " between the runs";
    EXPECT_EQ(againBase, firstBase);
    // Someone else listens there now.
    svc::Service::Options options;
    options.port = std::stoi(firstBase.substr(firstBase.rfind(':') + 1));
    options.plainHTTP = false;
    svc::Service squatter(options);
    if (!squatter.start()) GTEST_SKIP() << "another program took " << firstBase << ": " << squatter.startError();
    std::string movedBase;
    {
        app::ServiceHost moved;
        ASSERT_TRUE(moved.start("", error)) << error;
        movedBase = moved.apiBase();
        EXPECT_NE(movedBase, firstBase);
    }
    squatter.stop();
    std::string lastBase;
    ASSERT_NO_FATAL_FAILURE(runAgain(lastBase));
    if (lastBase.empty()) GTEST_SKIP() << "another program took " << movedBase << " between the runs";
    EXPECT_EQ(lastBase, movedBase);
}

// The script packages' signing key is made when the package is first served,
// so a run that never launches the app never pays for it; the client's key
// setting is filled before the package's bytes could reach it.
TEST_F(ServiceHostTest, TheSigningKeyIsMadeWhenThePackageIsFirstServed) {
    const std::string keyFile = sandbox() + "/StandIn/ScriptPackageKey.pem";
    fnd::Settings::shared()->remove(sdk::ScriptPatchLoader::kPublicKeySetting);
    {
        app::ServiceHost idle;
        std::string error;
        ASSERT_TRUE(idle.start("", error)) << error;
    }
    EXPECT_FALSE(std::ifstream(keyFile).good());
    app::ServiceHost host;
    std::string error;
    ASSERT_TRUE(host.start("", error)) << error;
    EXPECT_TRUE(fnd::Settings::get(sdk::ScriptPatchLoader::kPublicKeySetting).empty());
    svc::ServiceRequest package;
    package.method = "GET";
    package.path = svc::ScriptPackageHost::packagePath(fnd::Bundle::mainBundle()->shortVersionString(), 1);
    const auto reply = host.embedded()->handle(package);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/zip");
    EXPECT_TRUE(std::ifstream(keyFile).good());
    EXPECT_TRUE(waitFor([] { return !fnd::Settings::get(sdk::ScriptPatchLoader::kPublicKeySetting).empty(); }));
}

TEST(HarvestOptions, CAGoesWithAService) {
    std::string error;
    const char* both[] = {"harvest", "--service", "https://127.0.0.1:8443/", "--ca", "/tmp/ca.pem"};
    auto o = app::Options::parse(5, both, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->serviceURL, "https://127.0.0.1:8443");
    EXPECT_EQ(o->caFile, "/tmp/ca.pem");
    const char* alone[] = {"harvest", "--ca", "/tmp/ca.pem"};
    EXPECT_FALSE(app::Options::parse(3, alone, error));
    EXPECT_NE(error.find("--service"), std::string::npos);
    const char* bare[] = {"harvest", "--service", "https://127.0.0.1:8443", "--ca"};
    EXPECT_FALSE(app::Options::parse(4, bare, error));
}

TEST(HarvestOptions, AServiceIsAnHTTPAddress) {
    for (const char* url : {"http://127.0.0.1:8080", "https://api.example.test/base/"}) {
        const char* line[] = {"harvest", "--service", url};
        std::string error;
        EXPECT_TRUE(app::Options::parse(3, line, error)) << url << ": " << error;
    }
    for (const char* url : {"notaurl", "127.0.0.1:8443", "ftp://127.0.0.1", "https://", "https://host:port"}) {
        const char* line[] = {"harvest", "--service", url};
        std::string error;
        EXPECT_FALSE(app::Options::parse(3, line, error)) << url;
        EXPECT_NE(error.find("--service wants the service's address"), std::string::npos) << error;
    }
}

// A sandbox is made when missing; one that cannot be is refused with what is wrong.
TEST_F(ServiceHostTest, ASandboxThatCannotBeUsedSaysWhy) {
    std::string error;
    EXPECT_TRUE(app::Options::makeSandbox(sandbox() + "/new/inner", error)) << error;
    const std::string file = sandbox() + "/a-file";
    std::ofstream(file) << "x";
    struct Refused {
        std::string dir;
        const char* says;
    };
    std::vector<Refused> refused{{file, "is a file, not a folder"}, {file + "/inner", "cannot be made: Not a directory"}};
    // An empty folder that is not ours to write (root writes anywhere).
    const std::string readOnly = sandbox() + "/read-only";
    std::filesystem::create_directory(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (geteuid() != 0) refused.push_back({readOnly, "is not writable (Permission denied)"});
    for (const auto& r : refused) {
        error.clear();
        EXPECT_FALSE(app::Options::makeSandbox(r.dir, error)) << r.dir;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

} // namespace
