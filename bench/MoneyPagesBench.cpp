// The stand-in's cost per request after long use (page views, purchases,
// failed logins, logins, form tokens, SMS codes, registrations), beside the same request on a fresh stand-in in the
// same loop (ratio near 1: the cost does not grow with what was done before). Both keep their state in a data folder, as the
// stand-in inside harvest does; requests go straight to the dispatcher.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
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
        if (!cookie_.empty()) r.headers.emplace_back("Cookie", cookie_);
        if (method == "POST") r.headers.emplace_back("Origin", service_->baseURL());
        svc::ServiceReply reply = service_->handle(r);
        for (const auto& [name, value] : reply.headers)
            if (name == "Set-Cookie") cookie_ = value.substr(0, value.find(';'));
        return reply;
    }
    // A page view of a fund's pay page; its submit token.
    std::string viewPayPage() {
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
    std::string cookie_;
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

StandIn& afterPurchases() {
    return usedAfter([](StandIn& s) {
        for (int i = 0; i < 3000; ++i) s.buy(s.viewPayPage());
    });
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

// Medians of paired runs, the two taking turns to go first: a busy machine's
// stalls and a cache warmed by the other run weigh on neither side.
class Pairs {
public:
    template <class Used, class Fresh>
    bool run(Used used, Fresh fresh) {
        bool ok = true;
        auto timeOf = [&ok](auto& work) { return bench::secondsOf([&] { ok = work() && ok; }); };
        if (turn_++ % 2 == 0) {
            subject_.push_back(timeOf(used));
            reference_.push_back(timeOf(fresh));
        } else {
            reference_.push_back(timeOf(fresh));
            subject_.push_back(timeOf(used));
        }
        return ok;
    }
    void report(benchmark::State& state) { bench::reportRatio(state, median(subject_), median(reference_), 1); }

private:
    static double median(std::vector<double>& v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    std::vector<double> subject_, reference_;
    size_t turn_ = 0;
};

// `prepare` readies the fresh one (nothing by default).
template <class Work>
void compare(benchmark::State& state, StandIn& used, Work work, void (*prepare)(StandIn&) = nullptr) {
    StandIn fresh;
    if (prepare) prepare(fresh);
    Pairs pairs;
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
    compare(state, afterPurchases(), [](StandIn& s) { return s.fundAccountPage(); }, [](StandIn& s) {
        for (int i = 0; i < 21; ++i) s.buy(s.viewPayPage());
    });
}
BENCHMARK(BM_FundAccountPageAfter3kPurchases)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

// Each purchase has a page view of its own, untimed.
void BM_PurchaseAfter3kPurchases(benchmark::State& state) {
    StandIn& used = afterPurchases();
    StandIn fresh;
    Pairs pairs;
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
