// The network client's costs against their bare counterparts in the same run:
// the tolerant parse of a 200 KB reply against a plain JSON parse of the same
// bytes, and requests per second through QVMNetworkClient against the bare
// platform client, both to the stand-in on loopback.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/network/QVMSONResponseSerializer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "service/Service.h"
#include "service/endpoints/TestPages.h"

using nlohmann::json;

namespace {

// A fund list of about `bytes` with Chinese names; `rawTabs` leaves tabs unescaped in the values.
std::string replyOf(size_t bytes, bool rawTabs = false) {
    json list = json::array();
    size_t size = 0;
    for (int i = 0; size < bytes; ++i) {
        json item = {{"fundcode", std::to_string(100000 + i)},
                     {"fundname", "禾澜稳健增利债券型证券投资基金" + std::to_string(i)},
                     {"rate", 3.25 + i % 7},
                     {"tags", {"债券", "低风险"}},
                     {"desc", "近一年收益\t稳健"}};
        size += item.dump().size() + 1;
        list.push_back(std::move(item));
    }
    std::string text = json({{"retcode", 0}, {"msg", "成功"}, {"data", {{"list", list}}}}).dump();
    if (!rawTabs) return text;
    std::string raw;
    raw.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            raw.push_back('\t');
            ++i;
        } else {
            raw.push_back(text[i]);
        }
    }
    return raw;
}

std::string replyOf200KB(bool rawTabs = false) { return replyOf(200 * 1024, rawTabs); }

net::HTTPResponse responseOf(const std::string& body) {
    net::HTTPResponse r;
    r.statusCode = 200;
    r.setContentType("application/json;charset=UTF-8");
    r.body = body;
    return r;
}

// state.range(0): 1 for raw tabs in the values (the plain parse would refuse those bytes).
void BM_TolerantParse200KB(benchmark::State& state) {
    const net::HTTPResponse response = responseOf(replyOf200KB(state.range(0) != 0));
    QVMSONResponseSerializer serializer;
    for (auto _ : state) {
        std::optional<fnd::Error> error;
        json value = serializer.responseObjectForResponse(response, &error);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response.body.size()));
}
BENCHMARK(BM_TolerantParse200KB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainParse200KB(benchmark::State& state) {
    const std::string body = replyOf200KB();
    for (auto _ : state) {
        json value = json::parse(body, nullptr, false);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_PlainParse200KB)->Unit(benchmark::kMicrosecond);


// Both parses alternately in one loop, so a busy machine weighs on both alike:
// the counter "ratio" is tolerant time over plain time.
void BM_ParseRatio200KB(benchmark::State& state) {
    const net::HTTPResponse response = responseOf(replyOf200KB());
    QVMSONResponseSerializer serializer;
    double tolerant = 0, plain = 0;
    for (auto _ : state) {
        tolerant += bench::secondsOf([&] {
            std::optional<fnd::Error> error;
            json value = serializer.responseObjectForResponse(response, &error);
            benchmark::DoNotOptimize(value);
        });
        plain += bench::secondsOf([&] {
            json value = json::parse(response.body, nullptr, false);
            benchmark::DoNotOptimize(value);
        });
    }
    const double n = static_cast<double>(state.iterations());
    bench::reportRatio(state, tolerant, plain, n);
}
BENCHMARK(BM_ParseRatio200KB)->Unit(benchmark::kMillisecond);

// The stand-in on loopback (HTTPS, as the client talks to its API host), a
// sandbox and the API base; logs go nowhere but are still written.
struct Stage {
    std::unique_ptr<svc::Service> service;
    std::string sandbox;

    Stage() {
        sandbox = (std::filesystem::temp_directory_path() / "harvest-bench-client").string();
        std::filesystem::create_directories(sandbox);
        fnd::Sandbox::setHome(sandbox);
        fnd::Clock::shared().useReal();
        fnd::Registry::shared().reset();
        service = std::make_unique<svc::Service>();
        service->start();
        svc::registerTestPageEndpoints(*service);
        net::Config config;
        config.trustedCAPEM = service->caCertificatePEM();
        net::Config::set(config);
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, service->apiBase());
        fnd::Log::setSink([](const std::string&) {});
    }
    ~Stage() {
        fnd::Log::setSink(nullptr);
        fnd::Registry::shared().reset();
        service.reset();
        net::Config::set({});
        std::error_code ec;
        std::filesystem::remove_all(sandbox, ec);
    }
};

// Growth: the 200 KB reply against one ten times its size, each through the
// tolerant parse and the success log as a reply is handled; "ratio" is the
// cost per byte of the large over the small (1: linear).
void BM_ReplyGrowth200KBTo2MB(benchmark::State& state) {
    Stage stage;
    auto client = QVMNetworkClient::sharedClient();
    const net::HTTPResponse small = responseOf(replyOf(200 * 1024)), large = responseOf(replyOf(2 * 1024 * 1024));
    QVMSONResponseSerializer serializer;
    const json params = {{"page", 1}, {"size", 20}};
    auto handle = [&](const net::HTTPResponse& response) {
        std::optional<fnd::Error> error;
        json value = serializer.responseObjectForResponse(response, &error);
        client->logWithSuccessResponse(value, "https://127.0.0.1/mapi/x", params);
    };
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) smallSeconds += bench::secondsOf([&] { handle(small); });
        largeSeconds += bench::secondsOf([&] { handle(large); });
    }
    const double n = static_cast<double>(state.iterations());
    bench::reportGrowth(state, largeSeconds, smallSeconds / 10, static_cast<double>(large.body.size()),
                        static_cast<double>(small.body.size()), n);
}
BENCHMARK(BM_ReplyGrowth200KBTo2MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Where the client's own time goes: building one request, writing one success log.
void BM_BuildRequest(benchmark::State& state) {
    Stage stage;
    QVMSONRequestSerializer serializer;
    const json params = {{"page", 1}, {"size", 20}};
    for (auto _ : state) {
        net::HTTPRequest r = serializer.requestWithMethod("POST", "https://127.0.0.1/mapi/x", params);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BuildRequest)->Unit(benchmark::kMicrosecond);

// state.range(0): 1 logs the 200 KB fund list instead of a small reply.
void BM_SuccessLog(benchmark::State& state) {
    Stage stage;
    auto client = QVMNetworkClient::sharedClient();
    const json reply = state.range(0) ? json::parse(replyOf200KB())
                                      : json({{"retcode", 0}, {"msg", "成功"}, {"data", {{"ok", 1}}}});
    const json params = {{"page", 1}, {"size", 20}};
    for (auto _ : state) client->logWithSuccessResponse(reply, "https://127.0.0.1/mapi/x", params);
}
BENCHMARK(BM_SuccessLog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

constexpr int kBatch = 20;
const json kParams = {{"body", R"({"retcode":0,"data":{"ok":1}})"}, {"page", 1}};
const net::HTTPClient::Params kBareParams = {{"body", R"({"retcode":0,"data":{"ok":1}})"}, {"page", "1"}};

// One batch of concurrent POSTs through the client, run until all came back.
void clientBatch(const std::string& url) {
    auto left = std::make_shared<std::atomic<int>>(kBatch);
    for (int i = 0; i < kBatch; ++i)
        QVMNetworkClient::sharedClient()->POST(url, kParams,
                                               [left](const json&, const std::optional<fnd::Error>&) { --*left; });
    fnd::RunLoop::main().runUntil([left] { return *left == 0; }, 30);
}

// The same through the bare platform client, parsing each reply as plain JSON.
void bareBatch(net::HTTPClient& client, const std::string& url) {
    auto left = std::make_shared<std::atomic<int>>(kBatch);
    for (int i = 0; i < kBatch; ++i)
        client.postForm(url, kBareParams, {}, [left](const net::HTTPResponse& r, const std::optional<fnd::Error>&) {
            json value = json::parse(r.body, nullptr, false);
            benchmark::DoNotOptimize(value);
            --*left;
        });
    fnd::RunLoop::main().runUntil([left] { return *left == 0; }, 30);
}

// Connections (TLS handshakes) and first-use state are made before timing.
void BM_RequestsThroughQVMNetworkClient(benchmark::State& state) {
    Stage stage;
    const std::string url = QVMConfig::apiURL("/mapi/test/reply");
    clientBatch(url);
    for (auto _ : state) clientBatch(url);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RequestsThroughQVMNetworkClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RequestsThroughBareClient(benchmark::State& state) {
    Stage stage;
    const std::string url = QVMConfig::apiURL("/mapi/test/reply");
    auto client = net::HTTPClient::create();
    bareBatch(*client, url);
    for (auto _ : state) bareBatch(*client, url);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RequestsThroughBareClient)->Unit(benchmark::kMillisecond)->UseRealTime();

// Batches through both clients alternately against one stand-in: the counter
// "ratio" is the client's time per batch over the bare client's.
void BM_RequestsRatio(benchmark::State& state) {
    Stage stage;
    const std::string url = QVMConfig::apiURL("/mapi/test/reply");
    auto bare = net::HTTPClient::create();
    clientBatch(url);
    bareBatch(*bare, url);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += bench::secondsOf([&] { clientBatch(url); });
        theirs += bench::secondsOf([&] { bareBatch(*bare, url); });
    }
    const double n = static_cast<double>(state.iterations());
    bench::reportRatio(state, ours, theirs, n);
}
BENCHMARK(BM_RequestsRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// One POST through QVMNetworkClient (the request built and signed, its
// session headers, the envelope, tolerant parse, log; the connection reused)
// against the same request's bytes (URL, headers, body, as the client's
// serializer makes them) through a bare libcurl easy handle on a thread of
// its own over its own reused connection, the reply handed back to the main
// run loop and parsed there as plain JSON: the client does its network I/O on
// its own thread and answers on the main queue by design, so the reference
// crosses the same two threads, and the ratio is what the client adds. One
// request at a time, alternately.
size_t appendTo(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A thread that runs `work` each time it is asked.
class Worker {
public:
    explicit Worker(std::function<void()> work) : work_(std::move(work)), thread_([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void ask() {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return asked_ || stop_; });
            if (stop_) return;
            asked_ = false;
            lock.unlock();
            work_();
        }
    }
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false, stop_ = false;
    std::thread thread_;
};

void BM_PostThroughClientVersusBareCurl(benchmark::State& state) {
    Stage stage;
    const std::string url = QVMConfig::apiURL("/mapi/test/reply");
    const std::string ca = stage.service->caCertificatePEM();
    const net::HTTPRequest request = QVMSONRequestSerializer().requestWithMethod("POST", url, kParams);
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headers.fields())
        headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    std::string body;
    curl_blob blob{const_cast<char*>(ca.data()), ca.size(), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    int64_t failures = 0;
    std::atomic<bool> performed{false};
    bool answered = false;
    Worker network([&] {
        body.clear();
        performed = curl_easy_perform(easy) == CURLE_OK;
        fnd::RunLoop::main().post([&] { answered = true; });
    });
    auto bare = [&] {
        answered = false;
        network.ask();
        fnd::RunLoop::main().runUntil([&] { return answered; }, 10);
        json value = json::parse(body, nullptr, false);
        failures += !answered || !performed || !value.is_object();
        benchmark::DoNotOptimize(value);
    };
    auto client = [&] {
        bool done = false;
        QVMNetworkClient::sharedClient()->POST(url, kParams, [&](const json& reply, const std::optional<fnd::Error>& e) {
            failures += e.has_value() || !reply.is_object();
            done = true;
        });
        failures += !fnd::RunLoop::main().runUntil([&] { return done; }, 10);
    };
    client();  // both connections made (TLS handshakes) before timing
    bare();
    failures = 0;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += bench::secondsOf(client);
        theirs += bench::secondsOf(bare);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    const double n = static_cast<double>(state.iterations());
    bench::reportRatio(state, ours, theirs, n);
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_PostThroughClientVersusBareCurl)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

} // namespace
