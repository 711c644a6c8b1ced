#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

// A stand-in whose requests go straight through its dispatcher, from loopback.
class DispatchTest : public harness::HarvestTest {
protected:
    using Pairs = svc::ServiceRequest::Pairs;

    void SetUp() override {
        harness::HarvestTest::SetUp();
        service_ = std::make_unique<svc::Service>();
    }
    svc::ServiceReply raw(const std::string& method, const std::string& path, Pairs params = {}, Pairs headers = {}) {
        svc::ServiceRequest r;
        r.method = method;
        r.path = path;
        r.params = std::move(params);
        r.headers = std::move(headers);
        r.remoteAddress = "127.0.0.1";
        return service_->handle(r);
    }
    nlohmann::json post(const std::string& path, Pairs params, Pairs headers = {}) {
        return nlohmann::json::parse(raw("POST", path, std::move(params), std::move(headers)).body);
    }
    // The result code in the path family's key.
    static int code(const nlohmann::json& reply) {
        return reply.value(reply.contains("resultCode") ? "resultCode" : "retcode", -1);
    }
    svc::ServiceState& state() { return service_->state(); }
    // Headers of a new session of the user.
    Pairs session(const std::string& userId) {
        svc::Session& s = state().createSession(userId);
        return {{"accessToken", s.accessToken}, {"Cookie", "PURSE=" + s.purse}};
    }
    // The form's fields followed by a fresh form token (or the given one).
    Pairs withFormToken(Pairs params, std::string token = {}) {
        if (token.empty()) token = state().issueFormToken().second;
        params.emplace_back("wqz.token.name", "wqzToken");
        params.emplace_back("wqz.token", std::move(token));
        return params;
    }

    std::unique_ptr<svc::Service> service_;
};
