#include "platform/net/CurlEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/foundation/Unlocked.h"
#include "platform/net/CookieStore.h"
#include "platform/net/URLError.h"
#include "platform/net/URLParts.h"

#if LIBCURL_VERSION_NUM < 0x074400
#error "curl_multi_poll and curl_multi_wakeup need libcurl 7.68 or later"
#endif

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

long urlErrorCode(int code) {
    using namespace fnd::url_error;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return kTimedOut;
    case CURLE_COULDNT_CONNECT: return kCannotConnectToHost;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kCannotFindHost;
    case CURLE_UNSUPPORTED_PROTOCOL: return kUnsupportedURL;
    case CURLE_URL_MALFORMAT: return kBadURL;
    case CURLE_PEER_FAILED_VERIFICATION: return kServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return kSecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return kNetworkConnectionLost;
    case CURLE_WRITE_ERROR: return kCannotWriteToFile;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_WEIRD_SERVER_REPLY: return kBadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING: return kCannotDecodeContentData;
    default: return kUnknown;
    }
}

// Keeps enough idle connections for bursts of parallel requests (the home page
// starts five), and no more than a browser's few at a time per host: the rest
// wait in line for one, so a burst never swamps a server's per-client cap.
void* newMulti() {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 32L);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(CurlEngine::kConnectionsPerHost));
    return multi;
}

// TLS sessions kept for the transfers of one trust configuration: a new
// connection to a host met before resumes its session where the peer allows,
// without sending and checking its certificates again. An easy handle's own
// cache would serve only the transfers that handle runs. All its users are on
// the HTTP thread, so it needs no locks.
void* newSessionShare() {
    CURLSH* share = curl_share_init();
    if (share) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return share;
}

// Redirects a transfer may take, whoever follows them.
constexpr long kMaxRedirects = 16;

// Handles kept for later transfers: enough for a burst at one host.
constexpr size_t kSpareHandles = CurlEngine::kConnectionsPerHost;

std::string originOf(const std::string& url) {
    const URLParts p = URLParts::parse(url);
    return p.scheme + "://" + p.host + ":" + std::to_string(p.port);
}

// Failures of the connection itself, as when the server has closed it.
bool isConnectionFailure(int code) {
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_SSL_CONNECT_ERROR;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

struct CurlEngine::Transfer {
    uint64_t id = 0;
    TransferSpec spec;
    std::string firstURL;  // the request's URL before any redirect we followed
    std::string origin;    // of this hop
    long redirects = 0;
    CURL* easy = nullptr;
    // The request's header lines, NUL-ended one after another, and the list
    // libcurl reads them through (it only reads it): two blocks, where
    // curl_slist_append makes two a line.
    std::string headerText;
    std::vector<curl_slist> headerList;
    HTTPResponse response;
    std::vector<std::pair<std::string, std::string>> setCookies;  // value, URL of the response that set it
    FILE* file = nullptr;
    bool writeFailed = false;
    bool retried = false;      // sent once more after a reused connection failed
    bool replyStarted = false; // a byte of the reply (status line included) came
    bool queued = true;        // waits in line for a connection to its host
    curl_off_t lastUpload = 0;
    SteadyClock::time_point lastActivity = SteadyClock::now();

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (file) std::fclose(file);
    }

    void touch() { lastActivity = SteadyClock::now(); }

    void addHeader(std::string_view name, std::string_view separator, std::string_view value) {
        const size_t from = headerText.size();
        headerText.append(name).append(separator).append(value);
        // A NUL ends the line as it ends a C string: never a line of its own.
        if (const size_t nul = headerText.find('\0', from); nul != std::string::npos) headerText.resize(nul);
        headerText.push_back('\0');
    }
    // Links the lines once all are in (the text no longer moves).
    curl_slist* linkHeaders() {
        headerList.clear();
        for (size_t at = 0; at < headerText.size(); at = headerText.find('\0', at) + 1)
            headerList.push_back({headerText.data() + at, nullptr});
        for (size_t i = 1; i < headerList.size(); ++i) headerList[i - 1].next = &headerList[i];
        return headerList.empty() ? nullptr : headerList.data();
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        t->touch();
        t->replyStarted = true;
        if (t->file) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->writeFailed = true;
                return 0;
            }
        } else {
            t->response.body.append(data, n);
        }
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        t->touch();
        t->replyStarted = true;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers = HTTPHeaders();  // a new response (redirect, 100 Continue)
        } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
            std::string name = line.substr(0, colon);
            size_t v = line.find_first_not_of(" \t", colon + 1);
            std::string value = v == std::string::npos ? "" : line.substr(v);
            if (HTTPHeaders::sameName(name, "Set-Cookie")) {
                char* at = nullptr;  // this hop's URL when redirects are followed
                curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &at);
                t->setCookies.emplace_back(value, at ? at : t->spec.request.url);
            }
            t->response.headers.add(name, value);
        }
        return n;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(user);
        if (ulnow != t->lastUpload) {
            t->lastUpload = ulnow;
            t->touch();
        }
        return 0;
    }

    // Out of the line: a new connection is being made for it...
    static int onSocket(void* user, curl_socket_t, curlsocktype) {
        static_cast<Transfer*>(user)->leaveQueue();
        return CURL_SOCKOPT_OK;
    }
    // ...or it has one (new or kept) and is about to send.
    static int onPrerequest(void* user, char*, char*, int, int) {
        static_cast<Transfer*>(user)->leaveQueue();
        return CURL_PREREQFUNC_OK;
    }
    void leaveQueue() {
        if (!queued) return;
        queued = false;
        touch();
    }

    // Adds the configured CA to the store the system CAs are already in.
    static CURLcode onSSLContext(CURL*, void* sslctx, void* user) {
        auto* t = static_cast<Transfer*>(user);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
        for (X509* cert : trustedCertificates(t->spec.trustedCA)) {
            X509_STORE_add_cert(store, cert);  // a duplicate is refused harmlessly
            X509_free(cert);
        }
        ERR_clear_error();
        return CURLE_OK;
    }

    // The configured CA's certificates, decoded once per text rather than at
    // every connection (each new connection has a store of its own). The
    // caller owns a reference to each.
    static std::vector<X509*> trustedCertificates(const std::string& pem) {
        // Never destroyed: the certificates stay held until the process ends.
        struct Decoded {
            std::mutex mutex;
            std::string text;
            std::vector<X509*> certs;
        };
        static auto* kept = new Decoded;
        std::lock_guard lock(kept->mutex);
        auto& decodedText = kept->text;
        auto& decoded = kept->certs;
        if (pem != decodedText || decoded.empty()) {
            for (X509* cert : decoded) X509_free(cert);
            decoded.clear();
            decodedText = pem;
            if (BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()))) {
                while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) decoded.push_back(cert);
                BIO_free(bio);
            }
        }
        for (X509* cert : decoded) X509_up_ref(cert);
        return decoded;
    }
};

void CurlEngine::globalInit() {
    // On first use, not before main: libcurl (and all it loads) stays out of a
    // start that makes no request. Late is safe where libcurl says its global
    // set-up is thread-safe (Debian's is); an older one would want it before
    // any thread starts.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<CurlEngine> CurlEngine::acquire() {
    static std::mutex mutex;
    static std::weak_ptr<CurlEngine> current;
    // Made unlocked (it starts its thread); one made meanwhile by another
    // thread wins, and this one ends outside the lock.
    return fnd::makeOnce(mutex, current, [] { return std::shared_ptr<CurlEngine>(new CurlEngine()); });
}

CurlEngine::CurlEngine() {
    // libcurl loads and sets up on the HTTP thread: the caller goes on at
    // once, and what it submits meanwhile waits in line until the multi is made.
    thread_ = std::thread([this] { run(); });
}

void CurlEngine::setUp() {
    globalInit();
    void* multi = newMulti();
    void* sessions = newSessionShare();
    std::lock_guard lock(mutex_);
    multi_ = multi;
    sessions_ = sessions;
}

CurlEngine::~CurlEngine() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (multi_) curl_multi_wakeup(multi_);
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // cannot happen by design; never join ourselves
        return;
    }
    thread_.join();
    for (auto& [id, t] : active_) curl_multi_remove_handle(multi_, t->easy);
    active_.clear();
    dropSpareHandles();  // they hold the session share
    curl_multi_cleanup(multi_);
    if (sessions_) curl_share_cleanup(static_cast<CURLSH*>(sessions_));
}

uint64_t CurlEngine::submit(TransferSpec spec) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    incoming_.emplace_back(id, std::move(spec));
    if (multi_) curl_multi_wakeup(multi_);
    return id;
}

void CurlEngine::cancel(uint64_t id) {
    std::lock_guard lock(mutex_);
    cancels_.push_back(id);
    if (multi_) curl_multi_wakeup(multi_);
}

void CurlEngine::start(std::unique_ptr<Transfer> t) {
    const HTTPRequest& r = t->spec.request;
    CURL* e = static_cast<CURL*>(takeHandle(t->spec.configGeneration));
    t->easy = e;
    t->origin = originOf(r.url);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A scoped request's redirects are ours to follow: the scope is judged on every hop.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.scope ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // System CAs from the hashed directory, looked up as needed: loading the whole
    // bundle costs every new connection tens of milliseconds.
    curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->spec.timeout * 1000));
    if (!t->spec.trustedCA.empty()) {
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Transfer::onSSLContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.get());
    }
    // Sessions only within the configuration they were checked under.
    if (sessions_ && t->spec.configGeneration == multiGeneration_) curl_easy_setopt(e, CURLOPT_SHARE, sessions_);
    if (t->spec.configGeneration != multiGeneration_) {
        // Connections made under another trust configuration must not be reused.
        // The multi handle's cached CA store belongs to its configuration too.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
        curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    }

    // libcurl counts idle time in whole seconds and reuses while it is not
    // above the limit; our own record of the origin's last transfer counts finer.
    // With no transfer to the origin ended yet, every connection to it is busy
    // and one freed later is as new as can be: the transfer takes it. Forcing a
    // new one there would close that idle connection to make room in the line.
    // A retry never goes out on another kept connection: it may be as stale.
    const long wholeSeconds = static_cast<long>(t->spec.reuseIdleSeconds);
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, std::max(0L, wholeSeconds - 1));
    const auto last = lastDone_.find(t->origin);
    if (t->retried || t->spec.reuseIdleSeconds <= 0 ||
        (last != lastDone_.end() &&
         std::chrono::duration<double>(SteadyClock::now() - last->second).count() >= t->spec.reuseIdleSeconds))
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method == "POST" || !r.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        }
    }

    bool haveCookie = false, haveExpect = false, haveContentType = false;
    const std::string& stored = t->spec.cookieHeader;
    // The block of lines is made once, not grown field by field.
    size_t text = stored.size() + 128;
    for (const auto& [name, value] : r.headers.fields()) text += name.size() + value.size() + 3;
    t->headerText.reserve(text);
    for (const auto& [name, value] : r.headers.fields()) {
        if (HTTPHeaders::sameName(name, "Cookie")) {
            haveCookie = true;
            if (!stored.empty()) {
                t->addHeader(name, ": ", stored + "; " + value);
                continue;
            }
        }
        haveExpect |= HTTPHeaders::sameName(name, "Expect");
        haveContentType |= HTTPHeaders::sameName(name, "Content-Type");
        // "Name;" is curl's way to send a field with an empty value.
        t->addHeader(name, value.empty() ? ";" : ": ", value);
    }
    if (!haveCookie && !stored.empty()) t->addHeader("Cookie", ": ", stored);
    if (!haveExpect) t->addHeader("Expect", ":", "");
    if (!haveContentType && r.method != "GET" && r.method != "HEAD" && !r.body.empty())
        t->addHeader("Content-Type", ": ", "application/x-www-form-urlencoded");
    if (r.method == "POST" && r.body.empty() && !haveContentType)
        t->addHeader("Content-Type", ":", "");  // nothing to describe
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->linkHeaders());

    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Transfer::onSocket);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::onPrerequest);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());

    if (!t->spec.bodyFile.empty()) {
        t->file = std::fopen(t->spec.bodyFile.c_str(), "wb");
        if (!t->file) {
            auto done = std::move(t->spec.done);
            HTTPResponse resp;
            resp.url = r.url;
            if (done) done(std::move(resp), urlError(fnd::url_error::kCannotCreateFile, r.url));
            return;
        }
    }
    t->touch();
    curl_multi_add_handle(multi_, e);
    uint64_t id = t->id;
    active_[id] = std::move(t);
}

void CurlEngine::remove(uint64_t id, bool reuse) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Transfer& t = *it->second;
    curl_multi_remove_handle(multi_, t.easy);
    // A handle that ran under the current configuration goes back reset: every
    // option to its default (the next transfer sets its own), its connection
    // back in the pool; what it keeps is the session share, which that
    // configuration's transfers use anyway. Cancelled, timed-out or retried
    // transfers' handles are not kept.
    if (reuse && t.easy && t.spec.configGeneration == multiGeneration_ && spareHandles_.size() < kSpareHandles) {
        curl_easy_reset(t.easy);
        spareHandles_.push_back(std::exchange(t.easy, nullptr));
    }
    active_.erase(it);
}

void* CurlEngine::takeHandle(uint64_t generation) {
    if (generation == multiGeneration_ && !spareHandles_.empty()) {
        void* e = spareHandles_.back();
        spareHandles_.pop_back();
        return e;
    }
    ++handlesMade_;
    return curl_easy_init();
}

void CurlEngine::dropSpareHandles() {
    for (void* e : spareHandles_) curl_easy_cleanup(static_cast<CURL*>(e));
    spareHandles_.clear();
}

void CurlEngine::prepareHop(TransferSpec& spec) {
    HTTPRequest& r = spec.request;
    if (r.scope && !spec.leftScope && !(r.scope->allows && r.scope->allows(r.url))) spec.leftScope = true;
    const bool withholdCookies = spec.leftScope && r.scope->covers("Cookie");
    if (spec.leftScope)
        for (const auto& field : r.scope->fields) r.headers.remove(field);
    spec.cookieHeader = spec.cookies && !withholdCookies ? spec.cookies->cookieHeaderForURL(r.url) : std::string();
}

bool CurlEngine::followRedirect(Transfer* t, int code) {
    if (code != CURLE_OK || !t->spec.request.scope || t->writeFailed) return false;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;  // resolved against the hop's URL
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (!isRedirectStatus(status) || !location || !*location) return false;
    const uint64_t id = t->id;
    const std::string next = location;
    const std::string scheme = URLParts::parse(next).scheme;
    if (t->redirects >= kMaxRedirects || (scheme != "http" && scheme != "https")) {
        finish(t, t->redirects >= kMaxRedirects ? CURLE_TOO_MANY_REDIRECTS : CURLE_UNSUPPORTED_PROTOCOL);
        remove(id, true);
        return true;
    }
    // This hop's cookies are stored before the next hop picks the ones it sends.
    if (t->spec.cookies)
        for (const auto& [value, from] : t->setCookies) t->spec.cookies->setCookiesFromHeaders({value}, from);

    auto hop = std::make_unique<Transfer>();
    hop->id = id;
    hop->firstURL = t->firstURL.empty() ? t->spec.request.url : t->firstURL;
    hop->redirects = t->redirects + 1;
    hop->spec = std::move(t->spec);
    HTTPRequest& r = hop->spec.request;
    r.url = next;
    // As libcurl does: 301 and 302 turn a POST into a GET, 303 anything but HEAD.
    if ((status == 303 && r.method != "GET" && r.method != "HEAD") ||
        ((status == 301 || status == 302) && r.method == "POST")) {
        r.method = "GET";
        r.body.clear();
        r.headers.remove("Content-Type");
        r.headers.remove("Content-Length");
    }
    prepareHop(hop->spec);
    remove(id, true);  // closes this hop's body file before the next one opens it afresh
    start(std::move(hop));
    return true;
}

bool CurlEngine::retryOnFreshConnection(Transfer* t, int code) {
    if (!isConnectionFailure(code) || t->retried || t->replyStarted || t->writeFailed) return false;
    long newConnections = 0;
    curl_easy_getinfo(t->easy, CURLINFO_NUM_CONNECTS, &newConnections);
    if (newConnections > 0) return false;
    // A server closes a kept-alive connection only between requests, so one
    // that failed on it before any reply was never taken in: sending it again
    // cannot do the work twice.
    const uint64_t id = t->id;
    auto again = std::make_unique<Transfer>();
    again->id = id;
    again->firstURL = t->firstURL;
    again->redirects = t->redirects;
    again->retried = true;
    again->spec = std::move(t->spec);
    remove(id);
    start(std::move(again));
    return true;
}

void CurlEngine::finish(Transfer* t, int code) {
    HTTPResponse& resp = t->response;
    const std::string& url = t->firstURL.empty() ? t->spec.request.url : t->firstURL;
    resp.url = url;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    resp.statusCode = status;
    char* effective = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
    resp.finalURL = effective ? effective : url;
    resp.setContentType(resp.headers.value("Content-Type"));
    if (t->file) {
        std::fflush(t->file);
        std::fclose(t->file);
        t->file = nullptr;
    }
    std::optional<fnd::Error> error;
    if (t->writeFailed) {
        error = urlError(fnd::url_error::kCannotWriteToFile, url);
    } else if (code != CURLE_OK) {
        error = urlError(urlErrorCode(code), url, curl_easy_strerror(static_cast<CURLcode>(code)));
    }
    if (!error && t->spec.cookies)
        for (const auto& [value, from] : t->setCookies) t->spec.cookies->setCookiesFromHeaders({value}, from);
    if (error) {
        HTTPResponse bare;
        bare.url = url;
        resp = std::move(bare);
    }
    auto done = std::move(t->spec.done);
    if (done) done(std::move(resp), std::move(error));
}

void CurlEngine::run() {
    setUp();
    for (;;) {
        std::vector<std::pair<uint64_t, TransferSpec>> incoming;
        std::vector<uint64_t> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            incoming.swap(incoming_);
            cancels.swap(cancels_);
            if (active_.empty() && !incoming.empty() && incoming.front().second.configGeneration != multiGeneration_) {
                // Idle: start over with a fresh connection pool and session cache for the new configuration.
                dropSpareHandles();
                curl_multi_cleanup(multi_);
                multi_ = newMulti();
                if (sessions_) curl_share_cleanup(static_cast<CURLSH*>(sessions_));
                sessions_ = newSessionShare();
                multiGeneration_ = incoming.front().second.configGeneration;
            }
        }
        for (auto& [id, spec] : incoming) {
            auto t = std::make_unique<Transfer>();
            t->id = id;
            t->spec = std::move(spec);
            start(std::move(t));
        }
        for (uint64_t id : cancels) remove(id);

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            uint64_t id = t->id;
            lastDone_[t->origin] = SteadyClock::now();
            // The line to that host moved: those still in it are not stalled.
            for (auto& [otherId, other] : active_)
                if (other->queued && other->origin == t->origin) other->touch();
            if (retryOnFreshConnection(t, msg->data.result)) continue;
            if (followRedirect(t, msg->data.result)) continue;
            finish(t, msg->data.result);
            remove(id, true);
        }

        // Time-outs count from the last sign of progress, as the platform's do;
        // for a transfer in line, its line moving is progress.
        auto now = SteadyClock::now();
        std::vector<uint64_t> expired;
        long waitMs = 100;
        for (auto& [id, t] : active_) {
            double idle = std::chrono::duration<double>(now - t->lastActivity).count();
            if (idle >= t->spec.timeout) {
                expired.push_back(id);
            } else {
                waitMs = std::min(waitMs, static_cast<long>((t->spec.timeout - idle) * 1000) + 1);
            }
        }
        for (uint64_t id : expired) {
            finish(active_[id].get(), CURLE_OPERATION_TIMEDOUT);
            remove(id);
        }
        long curlWait = -1;
        curl_multi_timeout(multi_, &curlWait);
        if (curlWait >= 0 && curlWait < waitMs) waitMs = curlWait;
        if (waitMs > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(waitMs), nullptr);
    }
}

} // namespace net
