#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "service/endpoints/TestPages.h"
#include "tests/platform/net/StandInFixture.h"

// The stand-in's route that answers with what the request asks for.
inline constexpr const char* kReplyPath = "/mapi/test/reply";

// The shared client against the stand-in: API base from the settings, the
// test reply routes, the log captured.
class ClientTest : public StandInTest {
protected:
    struct Result {
        nlohmann::json reply;
        std::optional<fnd::Error> error;
        int calls = 0;
    };
    using ResultPtr = std::shared_ptr<Result>;

    void SetUp() override {
        StandInTest::SetUp();
        svc::registerTestPageEndpoints(service());
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, service().apiBase());
        fnd::Log::setSink([this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
    }

    static std::shared_ptr<QVMNetworkClient> client() { return QVMNetworkClient::sharedClient(); }

    static QVMResponseBlock collect(const ResultPtr& out) {
        return [out](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            out->reply = reply;
            out->error = error;
            ++out->calls;
        };
    }

    ResultPtr startPost(const std::string& path, const nlohmann::json& params = nullptr) {
        auto out = std::make_shared<Result>();
        client()->POST(QVMConfig::apiURL(path), params, collect(out));
        return out;
    }

    bool waitAll(const std::vector<ResultPtr>& results) {
        return waitFor([&] {
            for (const auto& r : results)
                if (r->calls == 0) return false;
            return true;
        });
    }

    Result post(const std::string& path, const nlohmann::json& params = nullptr) {
        auto out = startPost(path, params);
        EXPECT_TRUE(waitAll({out})) << path;
        return *out;
    }

    // A reply made to order by the stand-in.
    Result reply(const std::string& body, const std::string& contentType = "application/json;charset=UTF-8",
                 int status = 200) {
        return post(kReplyPath, {{"body", body}, {"contentType", contentType}, {"status", status}});
    }

    // A session of the demo user on the stand-in, stored as the current user.
    svc::Session logIn(bool allPurseValues = true) {
        svc::Session s = service().state().createSession("20160001");
        auto u = QVMUser::sharedUser();
        u->setUserId(s.userId);
        u->setUserName("harvest");
        u->setLoginToken(s.loginToken);
        u->setAccessToken(s.accessToken);
        u->setPhone("13800138000");
        u->setPurse(s.purse);
        u->setPurseId(s.purseId);
        u->setPursesign(s.purseSign);
        if (allPurseValues) u->setPursetimestamp(s.purseTimestamp);
        return s;
    }

    std::vector<svc::ServiceRequest> requests(const std::string& path) { return service().state().requestLog(path); }

    std::string allLogs() {
        std::lock_guard lock(logMutex_);
        std::string all;
        for (const auto& l : log_) all += l + "\n";
        return all;
    }

    std::mutex logMutex_;
    std::vector<std::string> log_;
};
