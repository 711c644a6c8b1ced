#include "core/network/QVMNetworkClient.h"

#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMRequestCause.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Unlocked.h"
#include "platform/net/URLError.h"

using nlohmann::json;

namespace {

// Long lists and texts are cut for the log (the logger's redaction costs about
// a second on a 200 KB reply, on the main thread). The cut keeps the JSON
// shape, so every secret key still has its quoted value next to it.
constexpr size_t kLogArrayItems = 20;
constexpr size_t kLogTextUnits = 1024;

// Values built in code are not depth-checked as parsed replies are: levels
// past the parse limit are left out rather than walked.
json forLog(const json& value, size_t depth = 0) {
    if ((value.is_array() || value.is_object()) && depth >= fnd::kJSONMaxDepth) return "...";
    if (value.is_array()) {
        json out = json::array();
        for (size_t i = 0; i < value.size() && i < kLogArrayItems; ++i) out.push_back(forLog(value[i], depth + 1));
        if (value.size() > kLogArrayItems)
            out.push_back("... " + std::to_string(value.size() - kLogArrayItems) + " more");
        return out;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (fnd::text::utf16Length(text) <= kLogTextUnits) return value;
        // The quote closes any escaped secret value the cut would leave open.
        return fnd::text::prefix(text, kLogTextUnits) + "\"...";
    }
    if (!value.is_object()) return value;
    json out = json::object();
    for (const auto& [k, v] : value.items()) out[k] = forLog(v, depth + 1);
    return out;
}

// Whether forLog would change the value: most replies and parameters are
// small and are written as they are, without a copy.
bool cutForLog(const json& value, size_t depth = 0) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // A UTF-16 unit takes at least one byte.
        return text.size() > kLogTextUnits && fnd::text::utf16Length(text) > kLogTextUnits;
    }
    if (!value.is_array() && !value.is_object()) return false;
    if (depth >= fnd::kJSONMaxDepth || (value.is_array() && value.size() > kLogArrayItems)) return true;
    for (const auto& v : value)
        if (cutForLog(v, depth + 1)) return true;
    return false;
}

std::string textForLog(const json& value, int indent = -1) {
    if (cutForLog(value)) return fnd::toJSONString(forLog(value), indent);
    return fnd::toJSONString(value, indent);
}

std::string paramsText(const json& params) { return params.is_null() ? std::string("(null)") : textForLog(params); }

const std::string& currentThreadText() {
    thread_local const std::string text = [] {
        std::ostringstream s;
        s << "<Thread: " << std::this_thread::get_id() << ">";
        return s.str();
    }();
    return text;
}

// The first of "resultCode", "retcode", "ret" that is present decides; a value
// that is neither number nor text cannot be trusted as a success.
std::optional<long> resultCode(const json& reply) {
    if (!reply.is_object()) return std::nullopt;
    for (const char* key : {"resultCode", "retcode", "ret"}) {
        auto it = reply.find(key);
        if (it == reply.end()) continue;
        if (it->is_number() || it->is_string() || it->is_boolean())
            return static_cast<long>(fnd::jsonToInteger(*it).value_or(0));
        return QVMNetworkClient::kNoResultCode;
    }
    return std::nullopt;
}

fnd::Error responseError(long code, const json& reply) {
    fnd::Error e(QVMNetworkClient::kResponseErrorDomain, code);
    if (reply.is_object() && reply.contains("resultMsg")) {
        e.description = fnd::jsonToString(reply["resultMsg"]).value_or(std::string());
        e.userInfo["NSLocalizedDescription"] = e.description;
    }
    return e;
}

std::optional<std::string> dataText(const json& reply, const char* key) {
    const json* data = fnd::jsonObject(reply, "data");
    if (!data || !data->contains(key)) return std::nullopt;
    return fnd::jsonToString((*data)[key]);
}

// A reply that starts no refresh: a success, or an error with its code
// (-1000 without a code key).
void answer(const json& reply, const QVMResponseBlock& block) {
    if (!block) return;
    if (reply.is_array() || reply.is_string()) {
        block(reply, std::nullopt);
        return;
    }
    const long code = resultCode(reply).value_or(QVMNetworkClient::kNoResultCode);
    if (code == 0) block(reply, std::nullopt);
    else block(reply, responseError(code, reply));
}

void storeRefreshed(QVMNetworkClient::RefreshKind kind, const json& reply) {
    auto u = QVMUser::sharedUser();
    if (kind == QVMNetworkClient::RefreshKind::AccessToken) {
        if (auto token = dataText(reply, "accessToken")) u->setAccessToken(token);
        return;
    }
    if (auto v = dataText(reply, "PURSE")) u->setPurse(v);
    if (auto v = dataText(reply, "purseid")) u->setPurseId(v);
    if (auto v = dataText(reply, "pursesign")) u->setPursesign(v);
    if (auto v = dataText(reply, "pursetimestamp")) u->setPursetimestamp(v);
}

} // namespace

struct QVMNetworkClient::Call {
    Kind kind;
    std::string url;
    json params;
    BodyBlock body;
    std::string contentStr;
    QVMResponseBlock block;
    // A token or purse refresh: answered as it is, never refreshed itself.
    bool refresh = false;
    // The user's session generation when the request was first sent; a
    // re-send keeps it. Static files and the analytics upload carry nothing of
    // the user and belong to no session.
    std::optional<uint64_t> session;

    bool isStale() const { return session && *session != QVMUser::sharedUser()->sessionGeneration(); }
};

namespace {

constexpr const char* kStaleSessionKey = "QVMStaleSession";

// The answer to a request of a session that has ended since it was sent.
fnd::Error staleSessionError(const std::string& url) {
    fnd::Error e = net::urlError(fnd::url_error::kCancelled, url);
    e.userInfo[kStaleSessionKey] = "1";
    return e;
}

bool isStaleSessionError(const std::optional<fnd::Error>& error) {
    return error && error->userInfo.count(kStaleSessionKey) != 0;
}

} // namespace

std::shared_ptr<const QVMNetworkClient::Call> QVMNetworkClient::makeCall(Call call) {
    if (call.kind != Kind::Get && call.kind != Kind::Upload)
        call.session = QVMUser::sharedUser()->sessionGeneration();
    // A request started by a user action (or by the answer to one) keeps that
    // action's cause until it is answered; the analytics upload and the
    // refreshes belong to no action.
    const auto& cause = QVMRequestCause::current();
    if (cause && !call.refresh && call.kind != Kind::Upload) {
        auto held = std::make_shared<QVMRequestCause::Token>(cause);
        call.block = [inner = std::move(call.block), held](const json& reply, const std::optional<fnd::Error>& error) {
            QVMRequestCause::Scope scope(std::exchange(*held, nullptr));
            if (inner) inner(reply, error);
        };
    }
    return std::make_shared<const Call>(std::move(call));
}

std::shared_ptr<QVMNetworkClient> QVMNetworkClient::sharedClient() {
    return fnd::shared<QVMNetworkClient>([] {
        auto client = std::make_shared<QVMNetworkClient>();
        client->responseSerializer_.setAcceptableContentTypes(
            {"application/json", "text/html", "application/x-javascript", "text/plain", "text/json"});
        client->requestSerializer_.setTimeoutInterval(20.0);
        return client;
    });
}

QVMNetworkClient::QVMNetworkClient() = default;

QVMNetworkClient::~QVMNetworkClient() = default;

std::shared_ptr<net::HTTPClient> QVMNetworkClient::operationQueue() const {
    // Its own queue: cancelling it spares other loaders. Made unlocked (it
    // takes locks of its own); a queue made meanwhile by another thread wins.
    return fnd::makeOnce(mutex_, http_, [] { return net::HTTPClient::create(); });
}

std::optional<net::HTTPHeaders> QVMNetworkClient::appendHeaders() const {
    std::lock_guard lock(mutex_);
    return appendHeaders_;
}

void QVMNetworkClient::setAppendHeaders(const std::optional<net::HTTPHeaders>& headers) {
    std::lock_guard lock(mutex_);
    appendHeaders_ = headers;
}

QVMNetworkClient::Task QVMNetworkClient::GET(const std::string& url, const Params& params, QVMResponseBlock block) {
    return start(makeCall(Call{Kind::Get, url, params, nullptr, {}, std::move(block), false, std::nullopt}));
}

QVMNetworkClient::Task QVMNetworkClient::POST(const std::string& url, const Params& params, QVMResponseBlock block) {
    return start(makeCall(Call{Kind::Post, url, params, nullptr, {}, std::move(block), false, std::nullopt}));
}

QVMNetworkClient::Task QVMNetworkClient::POST(const std::string& url, const Params& params,
                                              BodyBlock constructingBody, QVMResponseBlock block) {
    return start(makeCall(
        Call{Kind::Multipart, url, params, std::move(constructingBody), {}, std::move(block), false, std::nullopt}));
}

QVMNetworkClient::Task QVMNetworkClient::uploadDot(const std::string& url, const std::string& contentStr,
                                                   QVMResponseBlock block) {
    return start(
        makeCall(Call{Kind::Upload, url, nullptr, nullptr, contentStr, std::move(block), false, std::nullopt}));
}

// Builds the request on the calling thread (a re-send builds it anew: new
// token, new purse values, the multipart body made again) and sends it.
QVMNetworkClient::Task QVMNetworkClient::start(std::shared_ptr<const Call> call) {
    // A client that no shared pointer owns (a handler on the stack) could not
    // be called back safely; its requests go through the shared client.
    if (weak_from_this().expired()) return sharedClient()->start(std::move(call));
    // A re-send after the session ended: the caller hears a cancellation.
    if (call->isStale()) {
        if (call->block) call->block(nullptr, staleSessionError(call->url));
        return nullptr;
    }
    // Read before the request reads the user's values, so a refresh that ends
    // meanwhile can only make the request look older than it is.
    const Generations built = generations();
    net::HTTPRequest request;
    switch (call->kind) {
    case Kind::Get: request = requestSerializer_.requestWithMethod("GET", call->url, call->params); break;
    case Kind::Post: request = requestSerializer_.requestWithMethod("POST", call->url, call->params); break;
    case Kind::Multipart:
        request = requestSerializer_.multipartFormRequestWithMethod("POST", call->url, call->params, call->body);
        break;
    case Kind::Upload: {
        const QVMSONRequestSerializer::UploadDot upload{call->contentStr};
        request = requestSerializer_.requestWithMethod("POST", call->url, call->params, &upload);
        break;
    }
    }
    if (auto extra = appendHeaders())
        for (const auto& [name, value] : extra->fields()) request.headers.set(name, value);

    const std::string taskURL = request.url;
    std::weak_ptr<QVMNetworkClient> weakSelf = weak_from_this();
    auto taskHolder = std::make_shared<std::weak_ptr<net::HTTPTask>>();
    Task task = operationQueue()->send(
        std::move(request), [weakSelf, call, taskURL, built, taskHolder](const net::HTTPResponse& response,
                                                                         const std::optional<fnd::Error>& error) {
            if (auto self = weakSelf.lock()) self->finished(call, taskURL, built, taskHolder->lock(), response, error);
        });
    *taskHolder = task;
    return task;
}

void QVMNetworkClient::finished(const std::shared_ptr<const Call>& call, const std::string& taskURL,
                                const Generations& built, const Task& task, const net::HTTPResponse& response,
                                const std::optional<fnd::Error>& transportError) {
    // Nothing of an ended session reaches its caller as data.
    if (call->isStale()) {
        if (call->block) call->block(nullptr, staleSessionError(call->url));
        return;
    }
    std::optional<fnd::Error> error = transportError;
    json reply;
    if (!error) reply = responseSerializer_.responseObjectForResponse(response, &error);

    if (error) {
        if (call->block) call->block(nullptr, error);
        if (call->kind == Kind::Post || call->kind == Kind::Upload) logWithFailError(*error, call->url, call->params);
        else if (call->kind == Kind::Multipart) markTaskErrorLog(task, *error);
        return;
    }

    if (call->refresh) {
        // A -402 or -403 here is the refresh's failure, not a cause for another one.
        answer(reply, call->block);
        logWithSuccessResponse(reply, call->url, call->params);
        return;
    }
    // The service no longer knows this session: whichever request learns it
    // ends the login, as a refused refresh does, before its caller hears.
    if (call->session && resultCode(reply) == kSessionRefused) endRefusedSession("request");
    std::weak_ptr<QVMNetworkClient> weakSelf = weak_from_this();
    RetryBlock resend = [weakSelf, call] {
        if (auto self = weakSelf.lock()) self->start(call);
    };
    if (parseCompleteData(reply, taskURL, call->block, resend, built)) return;
    clearCookieCacheTask(taskURL);
    clearCacheTask(taskURL);
    if (call->kind == Kind::Post || call->kind == Kind::Upload) logWithSuccessResponse(reply, call->url, call->params);
    else if (call->kind == Kind::Multipart) markTaskSuccessLog(task, reply);
}

bool QVMNetworkClient::parseCompleteData(const json& reply, const std::string& taskURL, const QVMResponseBlock& block,
                                         const RetryBlock& retryBlock) {
    return parseCompleteData(reply, taskURL, block, retryBlock, std::nullopt);
}

bool QVMNetworkClient::parseCompleteData(const json& reply, const std::string& taskURL, const QVMResponseBlock& block,
                                         const RetryBlock& retryBlock, const std::optional<Generations>& built) {
    const std::optional<long> code = resultCode(reply);
    if (code == kAccessTokenExpired)
        return refreshCase(RefreshKind::AccessToken, taskURL, block, retryBlock, built);
    if (code == kCookieExpired) return refreshCase(RefreshKind::Cookie, taskURL, block, retryBlock, built);
    answer(reply, block);
    return false;
}

bool QVMNetworkClient::refreshCase(RefreshKind kind, const std::string& taskURL, const QVMResponseBlock& block,
                                   const RetryBlock& retryBlock, const std::optional<Generations>& built) {
    const bool cookie = kind == RefreshKind::Cookie;
    auto owner = sharedClient();
    // Refreshed since this request was built: it only needs sending again.
    if (built) {
        const Generations now = owner->generations();
        if (cookie ? built->cookie < now.cookie : built->accessToken < now.accessToken) {
            if (retryBlock) retryBlock();
            return true;
        }
    }
    auto resend = [block, retryBlock](const json&, const std::optional<fnd::Error>& error) {
        // A refresh of an ended session: the request is sent again, and is
        // itself answered as stale if it belongs to that session too.
        if (isStaleSessionError(error) && retryBlock) {
            retryBlock();
        } else if (error) {
            if (block) block(nullptr, error);
        } else if (retryBlock) {
            retryBlock();
        }
    };
    // The refresh this reply asks for is under way already: wait for it.
    if (owner->flight(kind).running) {
        owner->joinRefresh(kind, std::move(resend));
        return true;
    }
    const long remaining = cookie ? remainCookieCountForTask(taskURL) : remainCountForTask(taskURL);
    if (remaining >= 1) {
        if (cookie) cacheCookieTaskBlock(remaining - 1, taskURL);
        else cacheTaskBlock(remaining - 1, taskURL);
        owner->joinRefresh(kind, std::move(resend));
    } else if (block) {
        if (cookie) clearCookieCacheTask(taskURL);
        else clearCacheTask(taskURL);
        block(nullptr, std::nullopt);
    }
    return true;
}

void QVMNetworkClient::refreshTokenWithBlock(QVMResponseBlock block) {
    sharedClient()->joinRefresh(RefreshKind::AccessToken, std::move(block));
}

void QVMNetworkClient::refreshCookieWithBlock(QVMResponseBlock block) {
    sharedClient()->joinRefresh(RefreshKind::Cookie, std::move(block));
}

size_t QVMNetworkClient::waitingForRefresh(RefreshKind kind) const {
    return (kind == RefreshKind::AccessToken ? tokenFlight_ : cookieFlight_).waiters.size();
}

QVMNetworkClient::Generations QVMNetworkClient::generations() const {
    auto owner = sharedClient();
    return {owner->tokenGeneration_.load(), owner->cookieGeneration_.load()};
}

void QVMNetworkClient::joinRefresh(RefreshKind kind, QVMResponseBlock block) {
    Flight& f = flight(kind);
    f.waiters.push_back(std::move(block));
    if (f.running) return;
    f.running = true;
    sendDueRefresh();
}

void QVMNetworkClient::sendDueRefresh() {
    // One login request at a time: a new access token invalidates the one a
    // purse refresh would send, so the purse refresh goes after it.
    if (tokenFlight_.sent || cookieFlight_.sent) return;
    RefreshKind kind;
    if (tokenFlight_.running) kind = RefreshKind::AccessToken;
    else if (cookieFlight_.running) kind = RefreshKind::Cookie;
    else return;
    flight(kind).sent = true;

    auto user = QVMUser::sharedUser();
    json params = json::object();
    ext::setMutableValue(params, user->userId(), "passportId");
    ext::setMutableValue(params, user->loginToken(), "loginToken");
    if (kind == RefreshKind::Cookie) ext::setMutableValue(params, user->accessToken(), "accessToken");
    std::weak_ptr<QVMNetworkClient> weakSelf = weak_from_this();
    auto landed = [weakSelf, kind](const json& reply, const std::optional<fnd::Error>& error) {
        if (auto self = weakSelf.lock()) self->landRefresh(kind, reply, error);
    };
    start(makeCall(
        Call{Kind::Post, QVMConfig::apiURL(kLoginPath), std::move(params), nullptr, {}, std::move(landed), true,
             std::nullopt}));
}

void QVMNetworkClient::landRefresh(RefreshKind kind, const json& reply, const std::optional<fnd::Error>& error) {
    if (!error) {
        storeRefreshed(kind, reply);
        ++(kind == RefreshKind::AccessToken ? tokenGeneration_ : cookieGeneration_);
    }
    Flight& f = flight(kind);
    std::vector<QVMResponseBlock> waiters;
    waiters.swap(f.waiters);
    f.running = f.sent = false;
    // Figures of a session the service refuses to renew would stay on screen
    // as if current: the user is logged out and sees the login prompt instead.
    const bool refused = error && error->domain == kResponseErrorDomain && error->code == kSessionRefused;
    if (refused) endRefusedSession("refresh");
    sendDueRefresh();
    for (const auto& waiter : waiters)
        if (waiter) waiter(reply, error);
}

void QVMNetworkClient::endRefusedSession(const char* learnedBy) {
    if (!QVMUser::sharedUser()->isLogin()) return;
    fnd::logf("session refused on %s: logged out", learnedBy);
    QVMUser::sharedUser()->quitLogin();
}

std::string QVMNetworkClient::accessTokenKey(const std::string& taskURL) { return ext::toMD5(taskURL); }

std::string QVMNetworkClient::cookieKey(const std::string& taskURL) { return ext::toMD5("cookie" + taskURL); }

long QVMNetworkClient::remainCount(RecordDict& dict, const std::string& key, long budget) {
    auto it = dict.find(key);
    if (it == dict.end()) it = dict.emplace(key, RetryRecord{budget, budget}).first;
    return it->second.remainCount;
}

long QVMNetworkClient::cacheCount(RecordDict& dict, const std::string& key, long count) {
    RetryRecord& record = dict[key];
    record.remainCount = count;
    return count;
}

long QVMNetworkClient::remainCountForTask(const std::string& taskURL) {
    return remainCount(accessTokenTaskDict_, accessTokenKey(taskURL), accessTokenRetryCount_);
}

long QVMNetworkClient::cacheTaskBlock(long count, const std::string& taskURL) {
    return cacheCount(accessTokenTaskDict_, accessTokenKey(taskURL), count);
}

// Every answered request clears its record; most never had one to hash for.
void QVMNetworkClient::clearCacheTask(const std::string& taskURL) {
    if (!accessTokenTaskDict_.empty()) accessTokenTaskDict_.erase(accessTokenKey(taskURL));
}

long QVMNetworkClient::remainCookieCountForTask(const std::string& taskURL) {
    return remainCount(cookieTaskDict_, cookieKey(taskURL), cookieRetyCount_);
}

long QVMNetworkClient::cacheCookieTaskBlock(long count, const std::string& taskURL) {
    return cacheCount(cookieTaskDict_, cookieKey(taskURL), count);
}

void QVMNetworkClient::clearCookieCacheTask(const std::string& taskURL) {
    if (!cookieTaskDict_.empty()) cookieTaskDict_.erase(cookieKey(taskURL));
}

bool QVMNetworkClient::isHtmlResponse(const net::HTTPResponse& response) {
    return response.mimeType.find("text/html") != std::string::npos;
}

void QVMNetworkClient::logWithSuccessResponse(const json& reply, const std::string& url, const Params& params) const {
    if (reply.is_null() || !fnd::Log::heard()) return;
    // Put together as "%s [Line %d] \n currentThread: %s\n absoluteUrl: %s\n params:%s\n Response : \n%s\n\n"
    // would, without formatting the texts twice.
    const std::string response = textForLog(reply, 4), paramText = paramsText(params);
    std::string line;
    line.reserve(400 + url.size() + paramText.size() + response.size());
    line.append(__PRETTY_FUNCTION__).append(" [Line ").append(std::to_string(__LINE__)).append("] \n currentThread: ");
    line.append(currentThreadText()).append("\n absoluteUrl: ").append(url).append("\n params:").append(paramText);
    line.append("\n Response : \n").append(response).append("\n\n");
    fnd::Log::write(line);
}

void QVMNetworkClient::logWithFailError(const fnd::Error& error, const std::string& url, const Params& params) const {
    fnd::logf("%s [Line %d] \n absoluteUrl: %s\n params:%s\n errorInfos:%s\n\n", __PRETTY_FUNCTION__, __LINE__,
              url.c_str(), paramsText(params).c_str(), error.localizedDescription().c_str());
}

void QVMNetworkClient::markTaskSuccessLog(const Task&, const json&) const {}

void QVMNetworkClient::markTaskErrorLog(const Task&, const fnd::Error&) const {}
