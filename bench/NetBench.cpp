// Requests through the HTTP client to the stand-in on loopback, and the
// client's cost per request against a bare libcurl easy request in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "service/Service.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Builds at most one service per scheme, on first use, and keeps it started for the rest of the
// process, so every row with the same `https` argument talks to the same listener and its port.
svc::Service& standIn(bool https) {
    static std::unique_ptr<svc::Service> plain, secure;
    auto& slot = https ? secure : plain;
    if (!slot) {
        fnd::Clock::shared().useReal();
        svc::Service::Options options;
        options.https = https;
        options.plainHTTP = false;
        slot = std::make_unique<svc::Service>(options);
        slot->start();
    }
    return *slot;
}

// Replaces the client's configuration only when the trusted certificate differs, so repeated rows
// against the same service leave the current configuration in place.
void trust(svc::Service& service) {
    net::Config config;
    config.trustedCAPEM = service.caCertificatePEM();
    if (net::Config::current().trustedCAPEM != config.trustedCAPEM) net::Config::set(config);
}

// One request through the shared client, waiting on the main run loop.
bool clientRequest(const std::string& url) {
    // Both flags are written by the reply handler; `ok` stays false when the run loop returns
    // before any reply arrives.
    bool done = false, ok = false;
    net::HTTPRequest r;
    r.url = url;
    net::HTTPClient::shared()->send(r, [&](const net::HTTPResponse& resp, const std::optional<fnd::Error>& e) {
        ok = !e && resp.statusCode == 200;
        done = true;
    });
    fnd::RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

// libcurl write callback that drops the body; returning the full byte count lets the transfer go
// on, while a smaller count would make libcurl end it with a write error.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// One easy handle reused for every request, so libcurl can keep its connection between performs,
// as the shared client keeps its own; the CA file is set only for HTTPS.
struct EasyHandle {
    CURL* curl = curl_easy_init();
    EasyHandle(const std::string& url, const std::string& caFile) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    ~EasyHandle() { curl_easy_cleanup(curl); }
    // The response code is read even after a failed transfer; success needs both CURLE_OK and
    // status 200.
    bool perform() {
        long status = 0;
        bool ok = curl_easy_perform(curl) == CURLE_OK;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return ok && status == 200;
    }
};

// Named by port so the plain and secure services never share a file; the path is returned even
// when the file could not be written.
std::string writeCA(svc::Service& service) {
    std::string path = "/tmp/harvest-netbench-" + std::to_string(service.port()) + ".pem";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(service.caCertificatePEM().c_str(), f);
        std::fclose(f);
    }
    return path;
}

// Sequential requests, one at a time: client versus a reused easy handle.
void BM_ClientVersusEasy(benchmark::State& state) {
    bool https = state.range(0) != 0;
    svc::Service& service = standIn(https);
    trust(service);
    std::string url = service.baseURL() + "/zoq/static/test/hello.json";
    EasyHandle easy(url, https ? writeCA(service) : "");
    clientRequest(url);  // warm both connections
    easy.perform();
    double clientSeconds = 0, easySeconds = 0;
    int64_t failures = 0;
    // Each iteration times one client request and then one easy request back to back, so a
    // drifting machine load weighs on both.
    for (auto _ : state) {
        auto t0 = SteadyClock::now();
        failures += !clientRequest(url);
        auto t1 = SteadyClock::now();
        failures += !easy.perform();
        auto t2 = SteadyClock::now();
        clientSeconds += std::chrono::duration<double>(t1 - t0).count();
        easySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Per-request averages in microseconds; for example 300 µs client and 200 µs easy give an
    // overhead_ratio of 1.5. A zero denominator yields 0 instead of dividing.
    double n = static_cast<double>(state.iterations());
    state.counters["client_us"] = clientSeconds / n * 1e6;
    state.counters["easy_us"] = easySeconds / n * 1e6;
    state.counters["overhead_ratio"] = easySeconds > 0 ? clientSeconds / easySeconds : 0;
    state.counters["client_req_per_s"] = clientSeconds > 0 ? n / clientSeconds : 0;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ClientVersusEasy)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Throughput with `range(1)` requests in flight at once.
void BM_ClientThroughput(benchmark::State& state) {
    bool https = state.range(0) != 0;
    int inFlight = static_cast<int>(state.range(1));
    svc::Service& service = standIn(https);
    trust(service);
    std::string url = service.baseURL() + "/zoq/static/test/hello.json";
    int64_t failures = 0;
    // Sends all `inFlight` requests before running the loop, so they overlap; each reply lowers
    // `left`, and the loop runs until every one has answered.
    auto batch = [&] {
        int left = inFlight;
        for (int i = 0; i < inFlight; ++i) {
            net::HTTPRequest r;
            r.url = url;
            net::HTTPClient::shared()->send(r, [&](const net::HTTPResponse& resp, const std::optional<fnd::Error>& e) {
                failures += (e || resp.statusCode != 200);
                --left;
            });
        }
        fnd::RunLoop::main().runUntil([&] { return left == 0; }, 30);
    };
    batch();  // opens the connections (TLS handshakes) outside the timing
    // Warm-up failures are discarded so only timed batches count.
    failures = 0;
    for (auto _ : state) batch();
    // Items are requests: 100 iterations at 16 in flight count 1600.
    state.SetItemsProcessed(state.iterations() * inFlight);
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ClientThroughput)
    ->ArgNames({"https", "in_flight"})
    ->Args({0, 1})
    ->Args({0, 16})
    ->Args({1, 16})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
