// Replies from the API host: the tolerant parse, the envelope rule and the
// mapping into every reply model.
#include <nlohmann/json.hpp>

#include "core/models/BaseModel.h"
#include "core/models/QVMCityModel.h"
#include "core/models/QVMLoginNormalBaseModel.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/network/QVMNetworkClient.h"
#include "core/network/QVMSONResponseSerializer.h"
#include "core/store/QVMNoticeModel.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Log.h"
#include "shell/advert/ZOQADImageContainerModel.h"
#include "shell/advert/ZOQADImageModel.h"
#include "shell/widgets/QVMLRModel.h"

namespace fuzz {
namespace {

using nlohmann::json;

constexpr const char* kTaskURL = "https://api.harvest.test/mapi/fuzz";

std::string text(const json& value) { return value.dump(2, ' ', false, json::error_handler_t::replace); }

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

void setUp() { fnd::Log::setSink([](const std::string&) {}); }

void run(const uint8_t* data, size_t size) {
    static const char* const kTypes[] = {"application/json", "text/html", "text/plain", "text/json",
                                         "application/x-javascript", "image/png", ""};
    static const char* const kCharsets[] = {"", "utf-8", "gbk", "gb18030", "big5", "iso-8859-1", "utf-16", "x-none"};
    static const long kStatuses[] = {200, 200, 204, 404, 500};
    Input in(data, size);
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

    // The envelope rule with both refresh budgets spent, so no refresh goes out.
    client->remainCountForTask(kTaskURL);
    client->cacheTaskBlock(0, kTaskURL);
    client->remainCookieCountForTask(kTaskURL);
    client->cacheCookieTaskBlock(0, kTaskURL);
    int calls = 0;
    const bool refreshCase = client->parseCompleteData(
        reply, kTaskURL,
        [&](const json& r, const std::optional<fnd::Error>& e) {
            ++calls;
            if (e) text(json(e->localizedDescription()));
            text(r);
        },
        [] { check(false, "no re-send with a spent budget"); });
    check(calls == 1, "a reply with a callback is answered exactly once");
    if (!refreshCase) client->logWithSuccessResponse(reply, kTaskURL, json::object());
    client->clearCacheTask(kTaskURL);
    client->clearCookieCacheTask(kTaskURL);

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

extern const Target kReplyTarget{"reply", setUp, run, nullptr};

} // namespace fuzz
