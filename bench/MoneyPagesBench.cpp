// The stand-in's cost per request after long use (page views, purchases,
// failed logins, logins, form tokens, SMS codes, registrations), beside the same request on a fresh stand-in in the
// same loop (ratio near 1: the cost does not grow with what was done before). Both keep their state in a data folder, as the
// stand-in inside harvest does; requests go straight to the dispatcher.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "service/Service.h"

namespace {

constexpr const char* kFundPay = "/m/fjq/pay/fund_pay.do";

class StandIn {
public:
    StandIn() {
        fnd::Clock::shared().useReal();
        dir_ = std::filesystem::temp_directory_path() / ("harvest-money-bench-" + svc::ServiceState::randomHex(6));
        svc::Service::Options options;
        options.dataDir = dir_.string();
        service_ = std::make_unique<svc::Service>(options);
        const nlohmann::json login = nlohmann::json::parse(
            handle("POST", "/app/appLogin",
                   {{"loginID", "harvest"}, {"password", svc::ServiceState::md5Hex("abc123456")}}, false)
                .body);
        fields_ = {{"accessToken", login["data"].value("accessToken", "")},
                   {"purse", login["data"].value("PURSE", "")}};
    }
    ~StandIn() {
        service_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    svc::ServiceReply handle(const std::string& method, const std::string& path, svc::ServiceRequest::Pairs params,
                             bool withFields) {
        svc::ServiceRequest r;
        r.method = method;
        r.path = path;
        r.params = std::move(params);
        r.remoteAddress = "127.0.0.1";
        if (withFields) r.headers = fields_;
        std::string cookie;
        for (const auto& [name, value] : cookies_) cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        if (!cookie.empty()) r.headers.emplace_back("Cookie", cookie);
        if (method == "POST") r.headers.emplace_back("Origin", service_->baseURL());
        svc::ServiceReply reply = service_->handle(r);
        // A jar as the engine keeps one: the page session and each view's token are cookies of their own.
        for (const auto& [name, value] : reply.headers) {
            if (name != "Set-Cookie") continue;
            const std::string pair = value.substr(0, value.find(';'));
            const size_t eq = pair.find('=');
            if (eq != std::string::npos) cookies_[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        return reply;
    }
    // A page view of a fund's pay page; its submit token.
    std::string viewPayPage() {
        // A newly opened host clears the cookies: the last view's token is gone.
        cookies_.erase("H5VIEW");
        const std::string body = handle("GET", kFundPay, {{"fundcode", "000006"}}, true).body;
        std::smatch m;
        return std::regex_search(body, m, std::regex("name=\"token\" value=\"([0-9a-f]+)\"")) ? m[1].str() : "";
    }
    bool buy(const std::string& token) {
        const auto reply = handle("POST", "/m/fjq/pay/submit.do",
                                  {{"token", token}, {"amount", "10"}, {"card", "0"}, {"password", "147258"}}, false);
        return nlohmann::json::parse(reply.body, nullptr, false).value("retcode", -1) == 0;
    }
    bool productList() {
        return handle("POST", "/mapi/tpk/appContract/queryList", {{"pageNum", "1"}}, false).status == 200;
    }
    // The fund account page with its latest orders.
    bool fundAccountPage() {
        const svc::ServiceReply reply = handle("GET", "/m/fjq/myfund.do", {}, true);
        return reply.status == 200 && reply.body.find("交易记录") != std::string::npos;
    }
    // A login as anyone may try one: a made-up name, a wrong password.
    void failLogin(const std::string& name) {
        handle("POST", "/app/appLogin", {{"loginID", name}, {"password", svc::ServiceState::md5Hex("wrong")}}, false);
    }
    // What anyone may ask for without a session.
    std::string formToken() {
        const auto reply = nlohmann::json::parse(handle("POST", "/mapi/common/refreshToken", {}, false).body);
        return reply["data"].value("wqz.token", "");
    }
    void sendCode(const std::string& phone, const char* type) {
        handle("POST", "/ucenter/user/sendValidCode", {{"mobileno", phone}, {"codetype", type}, {"sendType", "0"}},
               false);
    }
    void registerUser(const std::string& phone) {
        sendCode(phone, "201");
        handle("POST", "/mapi/user/register",
               {{"mobileno", phone},
                {"mcode", "123456"},
                {"password", svc::ServiceState::md5Hex("abc123456")},
                {"wqz.token.name", "wqzToken"},
                {"wqz.token", formToken()},
                {"bizSource", "ZOQ_APP_IOS"}},
               false);
    }
    void logIn() {
        handle("POST", "/app/appLogin", {{"loginID", "harvest"}, {"password", svc::ServiceState::md5Hex("abc123456")}},
               false);
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<svc::Service> service_;
    svc::ServiceRequest::Pairs fields_;
    std::map<std::string, std::string> cookies_;
};

// The used stand-ins are made once for all their rows: each `fill` (a lambda,
// so a type of its own) has its own.
template <class Fill>
StandIn& usedAfter(Fill fill) {
    static StandIn used;
    static const bool filled = (fill(used), true);
    (void)filled;
    return used;
}

StandIn& afterPageViews() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 10000; ++i) s.viewPayPage();
    });
}

// Books `count` purchases, each through a page view of its own; a refusal ends
// the run: rows on a stand-in without its purchases would compare nothing.
void buyTimes(StandIn& s, int count) {
    for (int i = 0; i < count; ++i)
        if (!s.buy(s.viewPayPage())) {
            std::fprintf(stderr, "purchase %d of %d was refused\n", i + 1, count);
            std::abort();
        }
}

StandIn& afterPurchases() {
    return usedAfter([](StandIn& s) { buyTimes(s, 3000); });
}

StandIn& afterFailedLogins() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 10000; ++i) s.failLogin("nobody" + std::to_string(i));
    });
}

StandIn& afterLogins() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 2000; ++i) s.logIn();
    });
}

StandIn& afterFormTokens() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 10000; ++i) s.formToken();
    });
}

// Made-up numbers, none registered.
std::string phoneNumber(int i) { return std::to_string(13000000000LL + i); }

StandIn& afterSMSCodes() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 10000; ++i) s.sendCode(phoneNumber(i), "201");
    });
}

StandIn& afterRegistrations() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 2000; ++i) s.registerUser(phoneNumber(i));
    });
}

// `prepare` readies the fresh one (nothing by default).
template <class Work>
void compare(benchmark::State& state, StandIn& used, Work work, void (*prepare)(StandIn&) = nullptr) {
    StandIn fresh;
    if (prepare) prepare(fresh);
    bench::InTurns pairs;
    for (auto _ : state)
        if (!pairs.run([&] { return work(used); }, [&] { return work(fresh); }))
            state.SkipWithError("a request was refused");
    pairs.report(state);
}

void BM_ProductListAfter10kPageViews(benchmark::State& state) {
    compare(state, afterPageViews(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter10kPageViews)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_PageViewAfter10kPageViews(benchmark::State& state) {
    compare(state, afterPageViews(), [](StandIn& s) { return !s.viewPayPage().empty(); });
}
BENCHMARK(BM_PageViewAfter10kPageViews)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_ProductListAfter10kFailedLogins(benchmark::State& state) {
    compare(state, afterFailedLogins(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter10kFailedLogins)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_ProductListAfter2kLogins(benchmark::State& state) {
    compare(state, afterLogins(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter2kLogins)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_ProductListAfter10kFormTokens(benchmark::State& state) {
    compare(state, afterFormTokens(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter10kFormTokens)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_ProductListAfter10kSMSCodes(benchmark::State& state) {
    compare(state, afterSMSCodes(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter10kSMSCodes)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_ProductListAfter2kRegistrations(benchmark::State& state) {
    compare(state, afterRegistrations(), [](StandIn& s) { return s.productList(); });
}
BENCHMARK(BM_ProductListAfter2kRegistrations)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

// The fund account page after 3,000 fund purchases, beside a fresh stand-in
// with one screen of them (21: the page's 20 records and its "more" link), so
// both draw the same page and only the count differs.
void BM_FundAccountPageAfter3kPurchases(benchmark::State& state) {
    compare(
        state, afterPurchases(), [](StandIn& s) { return s.fundAccountPage(); }, [](StandIn& s) { buyTimes(s, 21); });
}
BENCHMARK(BM_FundAccountPageAfter3kPurchases)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

// Each purchase has a page view of its own, untimed.
void BM_PurchaseAfter3kPurchases(benchmark::State& state) {
    StandIn& used = afterPurchases();
    StandIn fresh;
    bench::InTurns pairs;
    for (auto _ : state) {
        const std::string a = used.viewPayPage(), b = fresh.viewPayPage();
        if (!pairs.run([&] { return used.buy(a); }, [&] { return fresh.buy(b); }))
            state.SkipWithError("a purchase was refused");
    }
    pairs.report(state);
}
// Few enough that the fresh stand-in stays far from the used one's count.
BENCHMARK(BM_PurchaseAfter3kPurchases)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
