// Replies from the API host: the tolerant parse, the envelope rule (with the
// token and purse refreshes spent, free, or under way) and the mapping into
// every reply model.
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/models/BaseModel.h"
#include "core/models/QVMCityModel.h"
#include "core/models/QVMLoginNormalBaseModel.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/network/QVMSONResponseSerializer.h"
#include "core/store/QVMNoticeModel.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "shell/advert/ZOQADImageContainerModel.h"
#include "shell/advert/ZOQADImageModel.h"
#include "shell/widgets/QVMLRModel.h"

namespace fuzz {
namespace {

using nlohmann::json;

// The task URL of the reply, passed to every budget, cache and parse call, so the clears at the
// end reset the same entries.
constexpr const char* kTaskURL = "https://api.harvest.test/mapi/fuzz";

// Dumping with the replace handler turns invalid UTF-8 in strings into replacement characters
// instead of throwing, so any reply can be walked to text.
std::string text(const json& value) { return value.dump(2, ' ', false, json::error_handler_t::replace); }

// fromJSON must give a model exactly for an object; every model from arrayFromJSON is dumped too,
// so its toDictionary runs.
template <class M>
void mapInto(const json& value) {
    if (auto model = M::fromJSON(value)) {
        check(value.is_object(), "only an object makes a model");
        text(model->toDictionary());
    } else {
        check(!value.is_object(), "an object always makes a model");
    }
    for (const auto& m : M::arrayFromJSON(value)) text(m->toDictionary());
}

// Every reply model is mapped from the same value, whatever its shape.
void mapAll(const json& value) {
    mapInto<BaseModel>(value);
    mapInto<QVMCityModel>(value);
    mapInto<QVMLoginNormalBaseModel>(value);
    mapInto<QVMMyInfoModel>(value);
    mapInto<QVMNoticeModel>(value);
    mapInto<ZOQADImageContainerModel>(value);
    mapInto<ZOQADImageModel>(value);
    mapInto<QVMLRModel>(value);
}

// The login requests of refreshes go here and never arrive: each is cancelled.
constexpr const char* kAPIBase = "https://127.0.0.1:9";

using Kind = QVMNetworkClient::RefreshKind;

// Where the refreshes stand when the reply comes.
enum class Refreshes { Spent, Fresh, Running, Count };

// The number of requests waiting on either refresh, token or purse.
size_t waiting(const QVMNetworkClient& client) {
    return client.waitingForRefresh(Kind::AccessToken) + client.waitingForRefresh(Kind::Cookie);
}

// Every refresh under way fails (its login request is cancelled; the purse
// refresh starts only when the token refresh has landed).
void failRefreshes(QVMNetworkClient& client) {
    // At most four rounds: each cancels the queued login requests and runs the main loop for up to
    // 5 seconds until nothing waits or a new request is queued, as the purse refresh queues its
    // own after the token one lands.
    auto queue = client.operationQueue();
    for (int round = 0; round < 4 && waiting(client) > 0; ++round) {
        queue->cancelAllOperations();
        fnd::RunLoop::main().runUntil([&] { return waiting(client) == 0 || queue->operationCount() > 0; }, 5.0);
    }
    check(waiting(client) == 0, "every refresh lands");
}

// Shared with the completion: how often it ran and how often the request was resent, with the last
// reply and error it got.
struct Answers {
    int calls = 0;
    int resends = 0;
    json reply;
    std::optional<fnd::Error> error;
};

void setUp() {
    fnd::Log::setSink([](const std::string&) {});
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, kAPIBase);
}

void run(const uint8_t* data, size_t size) {
    static const char* const kTypes[] = {"application/json", "text/html", "text/plain", "text/json",
                                         "application/x-javascript", "image/png", ""};
    static const char* const kCharsets[] = {"", "utf-8", "gbk", "gb18030", "big5", "iso-8859-1", "utf-16", "x-none"};
    static const long kStatuses[] = {200, 200, 204, 404, 500};
    Input in(data, size);
    // The first byte picks the refresh state by % 3 (4 gives Fresh); the next three pick type,
    // charset and status, and the rest is the body.
    const auto refreshes = static_cast<Refreshes>(in.byte() % static_cast<int>(Refreshes::Count));
    net::HTTPResponse response;
    response.url = response.finalURL = kTaskURL;
    response.mimeType = kTypes[in.byte() % std::size(kTypes)];
    response.charset = kCharsets[in.byte() % std::size(kCharsets)];
    response.statusCode = kStatuses[in.byte() % std::size(kStatuses)];
    response.body = in.rest();

    auto client = QVMNetworkClient::sharedClient();
    std::optional<fnd::Error> error;
    const json reply = client->responseSerializer().responseObjectForResponse(response, &error);
    check(reply.is_null() || reply.is_object() || reply.is_array() || reply.is_string(),
          "a reply is an object, an array, a string or nothing");
    text(reply);

    // The envelope rule with both refresh budgets spent, with both left, or
    // with a refresh of each kind under way (asked for by someone else).
    if (refreshes != Refreshes::Fresh) {
        client->remainCountForTask(kTaskURL);
        client->cacheTaskBlock(0, kTaskURL);
        client->remainCookieCountForTask(kTaskURL);
        client->cacheCookieTaskBlock(0, kTaskURL);
    }
    // Counts the answers to the refreshes asked for outside this request; the lambdas hold it
    // alive until they run.
    auto others = std::make_shared<int>(0);
    if (refreshes == Refreshes::Running) {
        QVMNetworkClient::refreshTokenWithBlock([others](const json&, const std::optional<fnd::Error>&) { ++*others; });
        QVMNetworkClient::refreshCookieWithBlock([others](const json&, const std::optional<fnd::Error>&) { ++*others; });
    }
    // Taken after the outside refreshes have started, so joined counts only what this request
    // adds.
    const size_t waitingBefore = waiting(*client);
    auto answers = std::make_shared<Answers>();
    const bool refreshCase = client->parseCompleteData(
        reply, kTaskURL,
        [answers](const json& r, const std::optional<fnd::Error>& e) {
            ++answers->calls;
            answers->reply = r;
            answers->error = e;
            if (e) text(json(e->localizedDescription()));
            text(r);
        },
        [answers] { ++answers->resends; });
    const size_t joined = waiting(*client) - waitingBefore;
    // Three outcomes: no refresh asked, answered at once; a refresh asked with the budget spent,
    // answered at once with nothing; otherwise the request waits for exactly one refresh.
    if (!refreshCase) {
        check(answers->calls == 1 && joined == 0, "a reply that asks for no refresh is answered at once");
    } else if (answers->calls > 0) {
        check(refreshes == Refreshes::Spent && joined == 0 && answers->reply.is_null() && !answers->error,
              "only a spent budget answers an expiry at once, with nothing");
    } else {
        check(refreshes != Refreshes::Spent && joined == 1, "an expiry waits for one refresh");
    }
    // After every refresh has failed, the request must have been answered once and never resent,
    // whichever way it went.
    failRefreshes(*client);
    check(answers->calls == 1 && answers->resends == 0, "every request is answered exactly once");
    if (joined == 1) check(answers->reply.is_null() && answers->error, "a failed refresh answers with its error");
    // Both outside refreshes of the Running case must have been answered, and none in the other
    // cases.
    check(*others == (refreshes == Refreshes::Running ? 2 : 0), "whoever asked for a refresh is answered");
    // Logged only for a reply that asked for no refresh.
    if (!refreshCase) client->logWithSuccessResponse(reply, kTaskURL, json::object());
    // Both caches for the URL are cleared so the next input starts with the same budgets.
    client->clearCacheTask(kTaskURL);
    client->clearCookieCacheTask(kTaskURL);

    // The models are mapped from the reply, from its "data" member and from "data"."list", as each
    // may carry the models.
    mapAll(reply);
    if (reply.is_object()) {
        if (auto it = reply.find("data"); it != reply.end()) {
            mapAll(*it);
            if (it->is_object())
                if (auto list = it->find("list"); list != it->end()) mapAll(*list);
        }
    }
}

} // namespace

// Registered as "reply" with no tearDown; the per-URL state is cleared within each run.
extern const Target kReplyTarget{"reply", setUp, run, nullptr};

} // namespace fuzz
