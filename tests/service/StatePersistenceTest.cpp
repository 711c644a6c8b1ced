/*
 * Tests that the service's saved state carries over from one run to the next. ServiceProcess
 * starts the service binary as a child process on a free port and reads its start-up lines for the
 * port. The in-process StateRunsTest fixture builds a fresh svc::Service on the same data folder
 * for each run and calls handle() directly. The tests also check that codes, tokens and failed
 * logins expire, and that a folder which is locked, has a newer schema or is not a directory stops
 * the start.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Sqlite.h"
#include "platform/net/URLParts.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"
#include "tests/service/LoopbackSocket.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// Passwords travel as the hex digest the service itself computes, so register, reset and login all
// agree.
std::string md5(const std::string& text) { return svc::ServiceState::md5Hex(text); }

const std::string kPhone = "13911112222";
const std::string kCard = "6222020200112233";

// harvest-service as its own process, on a free port, plain HTTP.
class ServiceProcess {
public:
    // If pipe2 or posix_spawn fails, port_ stays 0 and pid_ is -1, so tests fail on their port
    // check and stop() does nothing. O_CLOEXEC keeps both pipe ends out of the child; only the
    // dup2'd copy becomes its stdout.
    explicit ServiceProcess(const std::string& dataDir) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string program = HARVEST_SERVICE_PROGRAM;
        std::vector<std::string> args = {program, "--http", "--data", dataDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // argv points into args' strings, so args must outlive this call.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The start-up lines end with the client's command line.
        FILE* in = ::fdopen(out[0], "r");
        char line[1024];
        // Reading also stops at end of output, for example when the child exits early, leaving
        // port_ at 0. A line longer than 1023 bytes arrives in several pieces.
        while (in && std::fgets(line, sizeof line, in)) {
            output_ += line;
            std::smatch m;
            const std::string text = line;
            if (std::regex_search(text, m, std::regex(R"(API base:\s+http://127\.0\.0\.1:(\d+))"))) port_ = std::stoi(m[1]);
            // Reading stops at the first line that begins with "client:", so output_ holds nothing
            // printed after it.
            if (text.rfind("client:", 0) == 0) break;
        }
        // fclose also closes out[0].
        if (in) std::fclose(in);
    }
    ~ServiceProcess() { stop(SIGTERM); }

    // Waiting for the child makes sure it is gone before the next process opens the same folder.
    // Resetting pid_ makes a second call, or the destructor after stop(), do nothing.
    void stop(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string output_;
};

// One form POST over its own connection; the reply's JSON.
json post(int port, const std::string& path, const Pairs& params, const Pairs& headers = {}) {
    std::string form;
    for (const auto& [k, v] : params) form += (form.empty() ? "" : "&") + net::percentEncode(k) + "=" + net::percentEncode(v);
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(form.size()) + "\r\n";
    for (const auto& [k, v] : headers) request += k + ": " + v + "\r\n";
    LoopbackSocket s(port);
    if (!s.send(request + "\r\n" + form)) return json();
    return json::parse(LoopbackSocket::body(s.readToEnd()), nullptr, false);
}

// Replies carry either resultCode or retcode. -1000 marks a missing or unusable reply, so it never
// matches an expected code.
int code(const json& reply) {
    if (!reply.is_object()) return -1000;
    return reply.value(reply.contains("resultCode") ? "resultCode" : "retcode", -1000);
}

// Used as headers: an accessToken header and a PURSE cookie, both taken from the login reply's
// data. at("data") throws if the reply has no data.
Pairs sessionOf(const json& loginReply) {
    const json& d = loginReply.at("data");
    return {{"accessToken", d.value("accessToken", "")}, {"Cookie", "PURSE=" + d.value("PURSE", "")}};
}

// Each call fetches a new form token over HTTP and appends its name and value. A missing field
// becomes an empty string, which the service would then reject.
Pairs withToken(int port, Pairs params) {
    const json token = post(port, "/mapi/common/refreshToken", {});
    params.emplace_back("wqz.token.name", token["data"].value("wqz.token.name", ""));
    params.emplace_back("wqz.token", token["data"].value("wqz.token", ""));
    return params;
}

class StatePersistenceTest : public harness::HarvestTest {
protected:
    // Both processes use the same path, so the second reads what the first wrote.
    std::string dataDir() const { return sandbox() + "/service-data"; }
};

TEST_F(StatePersistenceTest, AKilledServiceLosesNothingItAnsweredAsDone) {
    auto first = std::make_unique<ServiceProcess>(dataDir());
    const int port = first->port();
    ASSERT_GT(port, 0) << first->output();
    // The demo password must not appear in the child's start-up output.
    EXPECT_EQ(first->output().find("abc123456"), std::string::npos) << "no demo password in the start-up lines";

    ASSERT_EQ(code(post(port, "/ucenter/user/sendValidCode", {{"mobileno", kPhone}, {"codetype", "201"}, {"sendType", "0"}})), 0);
    const json registered = post(port, "/mapi/user/register",
                                 withToken(port, {{"mobileno", kPhone}, {"mcode", "123456"},
                                                  {"password", md5("pass1234")}, {"bizSource", "1"}}));
    ASSERT_EQ(code(registered), 0) << registered;
    const Pairs session = sessionOf(registered);
    ASSERT_EQ(code(post(port, "/mapi/user/identityVerify", {{"realname", "林一"}, {"idnumber", "110101199201011234"}},
                        session)), 0);
    const Pairs card = {{"channelid", "9012"}, {"depositaccount", kCard}, {"mobileno", kPhone}};
    ASSERT_EQ(code(post(port, "/ucenter/bank/sendVerification", card, session)), 0);
    Pairs bind = card;
    bind.insert(bind.end(), {{"validcode", "123456"}, {"depositcity", "北京市"}, {"cccode", "110000"}});
    const json bound = post(port, "/ucenter/bank/addBankRs", withToken(port, bind), session);
    ASSERT_EQ(code(bound), 0) << bound;

    // SIGKILL gives the process no chance to save on exit, so everything it answered with 0 must
    // already be on disk.
    first->stop(SIGKILL);
    ServiceProcess second(dataDir());
    ASSERT_GT(second.port(), 0) << second.output();
    const json login = post(second.port(), "/app/appLogin", {{"loginID", kPhone}, {"password", md5("pass1234")}});
    ASSERT_EQ(code(login), 0) << login;
    // Both the new session and the one created by the killed process must see the bound card.
    for (const Pairs& s : {sessionOf(login), session}) {
        const json cards = post(second.port(), "/mapi/bank/mybanklist", {{"all", "1"}}, s);
        ASSERT_EQ(code(cards), 0) << cards;
        ASSERT_EQ(cards["data"]["list"].size(), 1u) << cards;
        // The last four digits of kCard.
        EXPECT_EQ(cards["data"]["list"][0]["tailno"], "2233");
    }
    EXPECT_EQ(post(second.port(), "/mapi/user/userInfoOverview", {}, sessionOf(login))["data"]["idchecked"], 1);
}

// The same, in-process: each service object stands for one run.
class StateRunsTest : public harness::HarvestTest {
protected:
    // Each call is a new run on the same folder. The service is not started; handle() works
    // without start(), and only some tests call start().
    std::unique_ptr<svc::Service> run() {
        svc::Service::Options o;
        o.dataDir = sandbox() + "/service-data";
        return std::make_unique<svc::Service>(o);
    }
    // Builds the request in memory, so no socket is involved.
    static json send(svc::Service& s, const std::string& path, Pairs params, Pairs headers = {}) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = path;
        r.params = std::move(params);
        r.headers = std::move(headers);
        r.remoteAddress = "127.0.0.1";
        return json::parse(s.handle(r).body, nullptr, false);
    }
    // Takes a form token straight from the state, not through the refreshToken route.
    static Pairs token(svc::Service& s, Pairs params) {
        auto [name, value] = s.state().issueFormToken();
        params.emplace_back("wqz.token.name", name);
        params.emplace_back("wqz.token", value);
        return params;
    }
    static json login(svc::Service& s, const std::string& id, const std::string& password) {
        return send(s, "/app/appLogin", {{"loginID", id}, {"password", md5(password)}});
    }
};

TEST_F(StateRunsTest, ANewRunContinuesWithUsersPasswordsSessionsCodesAndFailures) {
    Pairs demoSession;
    std::string pendingToken;
    {
        auto first = run();
        ASSERT_EQ(code(send(*first, "/ucenter/user/sendValidCode",
                            {{"mobileno", kPhone}, {"codetype", "201"}, {"sendType", "0"}})), 0);
        ASSERT_EQ(code(send(*first, "/mapi/user/register",
                            token(*first, {{"mobileno", kPhone}, {"mcode", "123456"}, {"password", md5("pass1234")}}))), 0);
        ASSERT_EQ(code(send(*first, "/ucenter/user/sendValidCode",
                            {{"mobileno", "13800138000"}, {"codetype", "206"}, {"sendType", "0"}})), 0);
        ASSERT_EQ(code(send(*first, "/mapi/user/forgetLoginPwd",
                            token(*first, {{"mobileno", "13800138000"}, {"validCode", "123456"},
                                           {"password", md5("changed99")}}))), 0);
        const json demo = login(*first, "harvest", "changed99");
        ASSERT_EQ(code(demo), 0);
        demoSession = sessionOf(demo);
        EXPECT_EQ(code(login(*first, "newbie", "wrong")), 1001);
        EXPECT_EQ(code(login(*first, "newbie", "wrong")), 1001);
        ASSERT_EQ(code(send(*first, "/ucenter/user/sendValidCode",
                            {{"mobileno", "13700137000"}, {"codetype", "201"}, {"sendType", "0"}})), 0);
        // Issued but never used here, so the next run must still accept it exactly once.
        pendingToken = first->state().issueFormToken().second;
        send(*first, "/zoq/static/test/hello.json", {});  // any request saves
    }
    auto second = run();
    // The failure message comes from startError().
    ASSERT_TRUE(second->start()) << second->startError();
    EXPECT_EQ(code(login(*second, kPhone, "pass1234")), 0) << "the registered user";
    // The fixture password no longer works because the reset from the first run was kept.
    EXPECT_EQ(code(login(*second, "harvest", "abc123456")), 1001) << "the old password";
    EXPECT_EQ(code(send(*second, "/mapi/user/userInfoOverview", {}, demoSession)), 0) << "the session";
    EXPECT_EQ(code(login(*second, "newbie", "abc123456")), 1002) << "two failures: the captcha is due";
    EXPECT_TRUE(second->state().checkSMSCode("13700137000", 201, "123456")) << "the code sent";
    EXPECT_TRUE(second->state().consumeFormToken("wqzToken", pendingToken)) << "the form token";

    // A reset is saved too: the next run starts from the fixtures.
    send(*second, "/__admin/reset", {});
    // Ends the second run, so the third run reads the state saved after the reset.
    second.reset();
    auto third = run();
    // 1001 because the registered user went away with the reset, while the demo password is back.
    EXPECT_EQ(code(login(*third, kPhone, "pass1234")), 1001);
    EXPECT_EQ(code(login(*third, "harvest", "abc123456")), 0);
}

// Sessions and failed logins are saved row by row as they change, and what
// ended (a login over the user's cap, failures that stopped counting) stays ended.
TEST_F(StateRunsTest, SessionsAndFailedLoginsKeepTheirChangesAndEndsAcrossRuns) {
    const size_t cap = svc::ServiceState::kSessionsPerUser;
    std::vector<json> logins;
    {
        auto first = run();
        // One login more than the cap, so the oldest session (logins[0]) is pushed out.
        for (size_t i = 0; i < cap + 1; ++i) logins.push_back(login(*first, "harvest", "abc123456"));
        EXPECT_EQ(code(login(*first, "made-up", "wrong")), 1001);
        EXPECT_EQ(code(login(*first, "made-up", "wrong")), 1001);
    }
    std::string refreshed;
    {
        auto second = run();
        // The user id passed here is the passportId of the harvest logins; the evicted session was
        // not brought back on load.
        EXPECT_EQ(second->state().sessionsOf("20160001").size(), cap);
        EXPECT_EQ(code(send(*second, "/mapi/user/userInfoOverview", {}, sessionOf(logins[0]))), -402) << "over the cap";
        EXPECT_EQ(code(send(*second, "/mapi/user/userInfoOverview", {}, sessionOf(logins[1]))), 0);
        // Renews the second session with its passportId and loginToken; the reply carries a new
        // accessToken.
        const json renewed = send(*second, "/app/appLogin",
                                  {{"passportId", "20160001"}, {"loginToken", logins[1]["data"]["loginToken"]}});
        ASSERT_EQ(code(renewed), 0);
        refreshed = renewed["data"]["accessToken"];
        // Changed through the pointer a lookup hands out, then saved with the next request.
        second->state().sessionByAccessToken(refreshed)->phoneVerified = true;
        send(*second, "/zoq/static/test/hello.json", {});
        // The two failures from the first run were kept, so a third attempt asks for the captcha.
        EXPECT_EQ(code(login(*second, "made-up", "wrong")), 1002) << "two failures: the captcha is due";
    }
    auto third = run();
    ASSERT_NE(third->state().sessionByAccessToken(refreshed), nullptr);
    EXPECT_TRUE(third->state().sessionByAccessToken(refreshed)->phoneVerified);
    EXPECT_EQ(code(login(*third, "made-up", "wrong")), 1002);
    // Moves the test clock forward by the failure lifetime; after that the earlier failures no
    // longer count toward the captcha.
    runFor(svc::ServiceState::kLoginFailureLifetime);
    EXPECT_EQ(code(login(*third, "made-up", "wrong")), 1001) << "the failures stopped counting";
}

// Codes, last codes and form tokens leave the file once they expire, those that expired while the stand-in was
// stopped at its start; a folder whose last codes were kept for good gets each its code's end.
TEST_F(StateRunsTest, CodesAndFormTokensLeaveTheFileOnceTheyExpire) {
    const std::string path = sandbox() + "/service-data/" + svc::StateStore::kFileName;
    // Counts a table's rows in the store file, or returns -1 if the file cannot be opened. The
    // callback returns false to stop after the single row.
    auto rows = [&](const char* table) {
        auto db = fnd::Sqlite::open(path);
        long long n = -1;
        if (db)
            db->query(std::string("SELECT COUNT(*) FROM ") + table, {}, [&](const fnd::Sqlite::Statement& s) {
                n = s.integer(0);
                return false;
            });
        return n;
    };
    {
        auto first = run();
        ASSERT_EQ(code(send(*first, "/ucenter/user/sendValidCode",
                            {{"mobileno", "13700137000"}, {"codetype", "201"}, {"sendType", "0"}})), 0);
        // Left unused, so it stays in form_tokens until it expires.
        first->state().issueFormToken();
        send(*first, "/zoq/static/test/hello.json", {});
    }
    {
        // The layout before: a last code without its end, one of them without a code behind it.
        auto db = fnd::Sqlite::open(path);
        ASSERT_TRUE(db);
        // The rename must come first so the copy can read the old rows; the last INSERT adds a
        // phone that has no row in sms_codes.
        for (const char* sql : {"ALTER TABLE last_sms_codes RENAME TO kept",
                                "CREATE TABLE last_sms_codes (phone TEXT NOT NULL, code TEXT NOT NULL, PRIMARY KEY (phone))",
                                "INSERT INTO last_sms_codes SELECT phone, code FROM kept", "DROP TABLE kept",
                                "INSERT INTO last_sms_codes VALUES ('13600136000', '654321')"})
            ASSERT_TRUE(db->execute(sql, {})) << sql;
    }
    {
        auto second = run();
        EXPECT_EQ(second->state().lastSMSCode("13700137000"), "123456") << "its code is still good";
        // The row without a code behind it is dropped on load, so nothing is returned for it.
        EXPECT_EQ(second->state().lastSMSCode("13600136000"), "");
        EXPECT_TRUE(second->state().checkSMSCode("13700137000", 201, "123456"));
    }
    // Only the row with a live code is left; the unused form token is still stored.
    EXPECT_EQ(rows("last_sms_codes"), 1);
    EXPECT_EQ(rows("form_tokens"), 1);
    runFor(svc::ServiceState::kSMSCodeLifetime);
    // A run that is only built and destroyed is enough to drop everything that expired while no
    // service was running.
    run().reset();
    for (const char* table : {"sms_codes", "last_sms_codes", "form_tokens"}) EXPECT_EQ(rows(table), 0) << table;
}

TEST_F(StateRunsTest, AFolderThatCannotBeUsedStopsTheStart) {
    // first is only constructed, never started, yet it already holds the folder.
    auto first = run();
    auto second = run();
    EXPECT_FALSE(second->start());
    EXPECT_NE(second->startError().find("in use by another stand-in"), std::string::npos) << second->startError();
    // Releases the folder so the store can be edited and opened again.
    first.reset();

    {
        auto db = fnd::Sqlite::open(sandbox() + "/service-data/" + svc::StateStore::kFileName);
        ASSERT_TRUE(db);
        // Marks the file with a schema number above what this build knows; the start must refuse
        // it and name that number.
        ASSERT_TRUE(db->execute("UPDATE meta SET value = ? WHERE key = ?", {"99", "schema"}));
    }
    auto newer = run();
    EXPECT_FALSE(newer->start());
    EXPECT_NE(newer->startError().find("schema 99"), std::string::npos) << newer->startError();

    // A regular file where a folder is expected; the start error must name the path.
    std::FILE* f = std::fopen((sandbox() + "/not-a-folder").c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    svc::Service::Options o;
    o.dataDir = sandbox() + "/not-a-folder";
    svc::Service onAFile(o);
    EXPECT_FALSE(onAFile.start());
    EXPECT_NE(onAFile.startError().find("not-a-folder"), std::string::npos) << onAFile.startError();
}

} // namespace
