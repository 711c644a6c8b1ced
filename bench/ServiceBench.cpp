// The stand-in's listener under stalled clients: a login's round trip behind
// 200 connections that never finish their request (from other addresses, and
// from the login's own), beside the same login on an idle stand-in in the
// same loop (ratio near 1: nobody waits for them).
// The pay page as the web engine asks for it (any encoding), beside the same
// page asked for plain: what the stand-in's choice of encoding costs on loopback.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "service/Service.h"
#include "tests/service/LoopbackSocket.h"

namespace {

std::unique_ptr<svc::Service> plainStandIn() {
    fnd::Clock::shared().useReal();
    svc::Service::Options options;
    options.https = false;
    options.plainHTTP = false;
    options.limits.requestReadSeconds = 600;  // the stalled ones stay for the whole run
    auto service = std::make_unique<svc::Service>(options);
    service->start();
    return service;
}

bool login(int port) {
    const std::string form = "loginID=harvest&password=" + svc::ServiceState::md5Hex("abc123456");
    LoopbackSocket s(port);
    s.send("POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form);
    return LoopbackSocket::status(s.readToEnd()) == 200;
}

// Logins, each on its own connection from 127.0.0.1, behind 200 connections
// that sent part of a head and nothing since, from `stalledFrom(i)`.
void loginBehindStalled(benchmark::State& state, const std::function<std::string(int)>& stalledFrom) {
    auto stalledOn = plainStandIn(), idle = plainStandIn();
    std::vector<std::unique_ptr<LoopbackSocket>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<LoopbackSocket>(stalledOn->port(), stalledFrom(i)));
        stalled.back()->send("POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\n");
    }
    double subject = 0, reference = 0, runs = 0;
    for (auto _ : state) {
        bool ok = true;
        subject += bench::secondsOf([&] { ok = login(stalledOn->port()) && ok; });
        reference += bench::secondsOf([&] { ok = login(idle->port()) && ok; });
        if (!ok) state.SkipWithError("a login was not answered");
        ++runs;
    }
    bench::reportRatio(state, subject, reference, runs);
}

void BM_LoginBehind200StalledConnections(benchmark::State& state) {
    loginBehindStalled(state, [](int i) { return "127.0.0." + std::to_string(2 + i % 4); });
}
BENCHMARK(BM_LoginBehind200StalledConnections)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The same from the app's own address: on loopback every local program shares it.
void BM_LoginBehind200StalledOnItsOwnAddress(benchmark::State& state) {
    loginBehindStalled(state, [](int) { return std::string("127.0.0.1"); });
}
BENCHMARK(BM_LoginBehind200StalledOnItsOwnAddress)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PayPageAsTheEngineAsksVersusPlain(benchmark::State& state) {
    auto service = plainStandIn();
    const svc::Session session = service->state().createSession("20160001");
    auto fetch = [&](const char* acceptEncoding) {
        LoopbackSocket s(service->port());
        s.send(std::string("GET /m/tpk/pay/contract_pay.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D HTTP/1.1\r\n"
                           "Host: stand-in\r\nConnection: close\r\naccessToken: ") +
               session.accessToken + "\r\nCookie: PURSE=" + session.purse + "\r\n" + acceptEncoding + "\r\n");
        return LoopbackSocket::status(s.readToEnd()) == 200;
    };
    bench::InTurns pairs;
    for (auto _ : state)
        // What libsoup sends for the engine, against no encoding asked for.
        if (!pairs.run([&] { return fetch("Accept-Encoding: gzip, deflate, br\r\n"); }, [&] { return fetch(""); }))
            state.SkipWithError("the pay page was not served");
    pairs.report(state);
}
BENCHMARK(BM_PayPageAsTheEngineAsksVersusPlain)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
