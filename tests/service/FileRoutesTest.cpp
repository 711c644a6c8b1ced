#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"
#include "tests/platform/net/StandInFixture.h"
#include "tests/service/LoopbackSocket.h"

namespace {

namespace fs = std::filesystem;

// Waits on the sockets are for events; this only ends one that hangs.
constexpr int kSafetyMs = 300000;
constexpr const char* kSecret = "secret-of-the-data-folder";
constexpr const char* kPNG = "\x89PNG\r\n\x1a\n-a-head-picture";

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The routes that map a request's path to a file, over real loopback HTTP
// (raw request targets: a client library would fold the dots), against a
// resource folder whose static root holds links out of it beside a secret.
class FileRoutesTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        const fs::path resources = fs::path(sandbox()) / "resources";
        const fs::path real = svc::Service::defaultResourceDir();
        fs::create_directories(resources);
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "static") fs::create_symlink(entry.path(), resources / entry.path().filename());
        write(resources / "secret.json", kSecret);
        write(resources / "static/test/hello.json", R"({"hello": "world"})");
        fs::create_symlink("../secret.json", resources / "static/out.json");          // a file out of the root
        fs::create_directory_symlink("..", resources / "static/up");                  // a folder out of the root
        fs::create_symlink("test/hello.json", resources / "static/inside.json");      // a link that stays inside
        svc::Service::Options o;
        o.https = false;  // plain: the test writes its own request lines
        o.plainHTTP = false;
        o.resourceDir = resources.string();
        o.limits = unhurriedLimits();
        service_ = std::make_unique<svc::Service>(o);
        ASSERT_TRUE(service_->start()) << service_->startError();
    }
    void TearDown() override {
        service_.reset();
        harness::HarvestTest::TearDown();
    }
    std::string get(const std::string& target) {
        LoopbackSocket socket(service_->port());
        EXPECT_TRUE(socket.connected());
        socket.send("GET " + target + " HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n\r\n");
        return socket.readToEnd(kSafetyMs);
    }

    std::unique_ptr<svc::Service> service_;
};

TEST_F(FileRoutesTest, OnlyFilesInsideTheRootAreServed) {
    // A head picture to ask for beside the static files.
    svc::ServiceRequest upload;
    upload.method = "POST";
    upload.path = "/proxy/upfile/upload";
    upload.params = {{"backJson", "1"}, {"sizeMax", "1048576"}, {"channel", "hp"}};
    upload.files = {{"file", "head.png", "image/png", kPNG}};
    const auto stored = nlohmann::json::parse(service_->handle(upload).body);
    ASSERT_EQ(stored.value("flag", 0), 1) << stored.dump();
    const std::string picture = stored["filename"];

    struct Route {
        std::string base;  // the route's prefix
        std::string file;  // a file it serves
        std::string body;  // what that file holds
    };
    const Route routes[] = {
        {"/zoq/static/", "test/hello.json", R"({"hello": "world"})"},
        {"/proxy/upfile/hp/", picture, kPNG},
    };
    // Each form names something outside the route's root (or no plain name at all).
    const std::vector<std::string> escapes = {
        "/etc/passwd",                        // an absolute part after the prefix
        "//etc/passwd",
        "../secret.json",                     // dot segments, plain and encoded
        "test/../../secret.json",
        "%2e%2e/secret.json",
        ".%2e/secret.json",
        "..%2fsecret.json",                   // encoded separators
        "..%2Fsecret.json",
        "..%5csecret.json",
        "%2fetc%2fpasswd",
        "%5cetc%5cpasswd",
        "%252e%252e%252fsecret.json",         // encoded twice
        "..%252fsecret.json",
        "test%252fhello.json",
        "test/hello.json%00.png",             // a NUL cuts the name short for the system
        "%00",
        "out.json",                           // links out of the root
        "up/secret.json",
        "up/codes.json",                      // a fixture beside the root
        "./test/hello.json",
        "test/./hello.json",
        "test//hello.json",
        "test/",
        "",
        "test",
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.base);
        const std::string served = get(route.base + route.file);
        ASSERT_EQ(LoopbackSocket::status(served), 200) << served;
        EXPECT_EQ(LoopbackSocket::body(served), route.body);
        for (const auto& escape : escapes) {
            const std::string reply = get(route.base + escape);
            // 404, or refused as a request before any route (a NUL in the target).
            const int status = LoopbackSocket::status(reply);
            EXPECT_TRUE(status == 404 || status == 400) << escape << "\n" << reply.substr(0, 300);
            EXPECT_EQ(reply.find(kSecret), std::string::npos) << escape;
            EXPECT_EQ(reply.find("root:"), std::string::npos) << escape;
        }
    }
    // A link that stays inside the root is a file of it.
    const std::string inside = get("/zoq/static/inside.json");
    EXPECT_EQ(LoopbackSocket::status(inside), 200) << inside;
    EXPECT_EQ(LoopbackSocket::body(inside), R"({"hello": "world"})");
}

} // namespace
