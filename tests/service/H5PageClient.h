#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

// A fixed-term product's pay page and the form it posts.
inline constexpr const char* kTermPay = "/m/tpk/pay/contract_pay.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D";
inline constexpr const char* kTermSubmit = "/m/tpk/pay/submit.do";

// The stand-in over HTTPS on loopback, driven the way the client and its
// pages drive it: the session header fields on a page load, then the page's
// own requests with the cookies the shared store keeps.
class H5PageClientTest : public harness::HarvestTest {
protected:
    using Params = net::HTTPClient::Params;

    struct Reply {
        long status = 0;
        std::string body;
        net::HTTPHeaders headers;
        nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
        int code() const { return json().value("retcode", -999); }
        std::string message() const { return json().value("msg", std::string()); }
        bool shows(const std::string& text) const { return body.find(text) != std::string::npos; }
        std::string title() const {
            auto from = body.find("<title>"), to = body.find("</title>");
            return from == std::string::npos || to == std::string::npos ? "(none)" : body.substr(from + 7, to - from - 7);
        }
        // The page view's submit token.
        std::string token() const {
            std::smatch m;
            return std::regex_search(body, m, std::regex("name=\"token\" value=\"([0-9a-f]+)\"")) ? m[1].str()
                                                                                                   : std::string();
        }
    };

    void SetUp() override {
        harness::HarvestTest::SetUp();
        startService({});
    }
    void TearDown() override {
        harness::resetProcessState();
        service_.reset();
        net::Config::set({});
        harness::HarvestTest::TearDown();
    }
    void startService(svc::Service::Options options) {
        service_.reset();
        service_ = std::make_unique<svc::Service>(std::move(options));
        ASSERT_TRUE(service_->start()) << service_->startError();
        net::Config config;
        config.trustedCAPEM = service_->caCertificatePEM();
        net::Config::set(config);
    }

    Reply send(const std::string& method, const std::string& path, const Params& params = {},
               const net::HTTPHeaders& headers = {}) {
        net::HTTPRequest r;
        r.method = method;
        r.url = service_->baseURL() + path;
        r.headers = headers;
        if (method == "POST") {
            r.body = net::formURLEncode(params);
            r.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
            // As a page of the API origin posts (the engine sends its origin).
            if (!r.headers.has("Origin") && !r.headers.has("Referer") && postsFromOwnOrigin_)
                r.headers.set("Origin", service_->baseURL());
        } else if (!params.empty()) {
            r.url += (path.find('?') == std::string::npos ? "?" : "&") + net::formURLEncode(params);
        }
        auto out = std::make_shared<std::pair<Reply, bool>>();
        net::HTTPClient::shared()->send(r, [out](const net::HTTPResponse& resp, const std::optional<fnd::Error>&) {
            out->first.status = resp.statusCode;
            out->first.body = resp.body;
            out->first.headers = resp.headers;
            out->second = true;
        });
        EXPECT_TRUE(waitFor([out] { return out->second; }));
        return out->first;
    }

    // A login over HTTP; the header fields a page host sends for it.
    net::HTTPHeaders login(const std::string& loginID = "harvest") {
        Reply r = send("POST", "/app/appLogin",
                       {{"loginID", loginID}, {"password", svc::ServiceState::md5Hex("abc123456")}});
        const nlohmann::json data = r.json().value("data", nlohmann::json::object());
        net::HTTPHeaders fields;
        fields.set("accessToken", data.value("accessToken", std::string()));
        fields.set("passportId", data.value("passportId", std::string()));
        fields.set("purse", data.value("PURSE", std::string()));
        EXPECT_FALSE(fields.value("accessToken").empty()) << r.body;
        return fields;
    }

    // A page as a newly opened host loads it: with the session fields, as a
    // new view (a host clears the cookies when it opens: the last view's is gone).
    Reply open(const std::string& path, const net::HTTPHeaders& fields) {
        auto store = net::CookieStore::shared();
        for (const auto& c : store->cookies())
            if (c.name == "H5VIEW") store->deleteCookie(c);
        return reload(path, fields);
    }
    // The page loaded again in the host that shows it (its retry): the same view.
    Reply reload(const std::string& path, const net::HTTPHeaders& fields) { return send("GET", path, {}, fields); }

    Reply submit(const std::string& path, const std::string& token, const std::string& amount,
                 const std::string& password = "147258", const std::string& card = "0") {
        return send("POST", path, {{"token", token}, {"amount", amount}, {"card", card}, {"password", password}});
    }

    // The asset figures and overview as the mine tab and personal page read them.
    nlohmann::json apiData(const std::string& path, const net::HTTPHeaders& fields) {
        Reply r = send("POST", path, {}, fields);
        EXPECT_EQ(r.code(), 0) << path << " " << r.body;
        return r.json().value("data", nlohmann::json::object());
    }
    nlohmann::json assets(const net::HTTPHeaders& fields) { return apiData("/mapi/fjq/asset/totalAsset", fields); }
    // A fixed-term product as the list answers it.
    nlohmann::json listed(const std::string& id) {
        for (int page = 1; page <= 3; ++page) {
            const nlohmann::json reply =
                send("POST", "/mapi/tpk/appContract/queryList", {{"pageNum", std::to_string(page)}}).json();
            for (const auto& p : reply["data"]["list"])
                if (p.value("id", std::string()) == id) return p;
        }
        return nullptr;
    }

    svc::ServiceState& state() { return service_->state(); }
    std::unique_ptr<svc::Service> service_;
    bool postsFromOwnOrigin_ = true;
};
