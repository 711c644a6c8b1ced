/*
 * Runs HTTPClient end to end against a local test service from the fixture. Each test sends
 * requests through the shared client or the fixture's send/get helpers, waits for completions
 * while the main run loop turns, then checks both the response and the service's log of what
 * actually arrived. Completions write into Outcome objects held by shared_ptr, so a callback that
 * runs late never touches a destroyed local. The shared CookieStore, net::Config trust setting and
 * CurlEngine handles persist between requests in a test, so several checks depend on the steps
 * that came before them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/MultipartForm.h"
#include "tests/platform/net/StandInFixture.h"

namespace {

namespace fs = std::filesystem;
using net::HTTPClient;

class HTTPClientTest : public StandInTest {};

TEST_F(HTTPClientTest, FormPostReachesTheServerAsSentAndTheResponseIsDescribed) {
    net::HTTPRequest request;
    request.method = "POST";
    request.url = url("/app/appLogin");
    request.headers.set("devid", "D-1");
    request.headers.set("appid", "Zoq");
    request.headers.set("empty", "");
    auto out = std::make_shared<Outcome>();
    HTTPClient::shared()->postForm(url("/app/appLogin"),
                                   {{"loginID", "张三 & co"}, {"password", "a+b=c"}, {"verifyCode", ""}},
                                   request.headers, [out](const net::HTTPResponse& r, const auto& e) {
                                       out->response = r;
                                       out->error = e;
                                       ++out->calls;
                                   });
    // Completions are delivered on the main thread (see the next test), so waitFor has to keep
    // that loop turning until the callback has counted.
    ASSERT_TRUE(waitFor([out] { return out->calls > 0; }));
    // gtest only evaluates the streamed message when the assertion fails, and the error is set at
    // that point, so the dereference is valid.
    ASSERT_FALSE(out->error) << out->error->description;
    EXPECT_EQ(out->response.statusCode, 200);
    EXPECT_EQ(out->response.mimeType, "application/json");
    EXPECT_EQ(out->response.charset, "utf-8");
    EXPECT_EQ(out->response.url, url("/app/appLogin"));
    EXPECT_EQ(nlohmann::json::parse(out->response.body)["retcode"], 1001);

    auto log = service().state().requestLog("/app/appLogin");
    ASSERT_EQ(log.size(), 1u);
    const auto& seen = log[0];
    EXPECT_EQ(seen.method, "POST");
    svc::ServiceRequest::Pairs expected{{"loginID", "张三 & co"}, {"password", "a+b=c"}, {"verifyCode", ""}};
    EXPECT_EQ(seen.params, expected);
    EXPECT_EQ(seen.header("devid"), "D-1");
    EXPECT_EQ(seen.header("appid"), "Zoq");
    EXPECT_TRUE(seen.header("Content-Type").find("application/x-www-form-urlencoded") == 0);
    // An empty value means the form body went out without an Expect field.
    EXPECT_EQ(seen.header("Expect"), "");

    // GET carries its parameters in the query.
    auto got = std::make_shared<Outcome>();
    HTTPClient::shared()->get(url("/zoq/static/test/hello.json"), {{"v", "1 2"}}, {},
                              [got](const net::HTTPResponse& r, const auto& e) {
                                  got->response = r;
                                  got->error = e;
                                  ++got->calls;
                              });
    ASSERT_TRUE(waitFor([got] { return got->calls > 0; }));
    EXPECT_EQ(got->response.statusCode, 200);
    // The recorded URL keeps the query in its encoded form: the space becomes %20, not '+', and
    // the service decodes it back to "1 2".
    EXPECT_EQ(got->response.url, url("/zoq/static/test/hello.json?v=1%202"));
    EXPECT_EQ(service().state().requestLog("/zoq/static/test/hello.json").at(0).param("v"), "1 2");
}

TEST_F(HTTPClientTest, RequestsStartedOnWorkerThreadsCompleteOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    auto finished = std::make_shared<std::atomic<int>>(0);
    auto offMain = std::make_shared<std::atomic<int>>(0);
    std::vector<std::thread> workers;
    // Eight threads each start a post. The callbacks must still run on the thread that owns the
    // main loop.
    for (int i = 0; i < 8; ++i) {
        workers.emplace_back([this, i, finished, offMain, mainThread] {
            HTTPClient::shared()->postForm(url("/mapi/worker"), {{"n", std::to_string(i)}}, {},
                                           [finished, offMain, mainThread](const net::HTTPResponse&, const auto&) {
                                               if (std::this_thread::get_id() != mainThread) ++*offMain;
                                               ++*finished;
                                           });
        });
    }
    // The threads are joined before the wait, so all eight requests are queued before the main
    // loop is turned.
    for (auto& w : workers) w.join();
    ASSERT_TRUE(waitFor([finished] { return finished->load() == 8; }));
    EXPECT_EQ(offMain->load(), 0);
    EXPECT_EQ(service().state().requestLog("/mapi/worker").size(), 8u);
    // Once every transfer has finished and been delivered, the client holds no operations.
    EXPECT_EQ(HTTPClient::shared()->operationCount(), 0u);
}

TEST_F(HTTPClientTest, MultipartBodyArrivesAsTextAndFileParts) {
    std::string path = sandbox() + "/avatar.jpg";
    // The explicit length of 29 keeps the embedded zero byte, where the char* constructor alone
    // would stop. The line break and boundary-like dashes test that the file part's bytes pass
    // through multipart framing unchanged.
    std::ofstream(path, std::ios::binary) << std::string("\xff\xd8\xff\x00 binary \r\n--not-a-boundary", 29);
    net::MultipartForm form;
    form.addText("userId", "20160001");
    ASSERT_TRUE(form.addFile("file", path, "head.jpg", "image/jpeg"));
    form.addFileData("note", "n.txt", "text/plain", "hello");
    // A file that does not exist is refused and adds no part, which is why the service sees only
    // two files below.
    EXPECT_FALSE(form.addFile("missing", sandbox() + "/nope", "x", "y"));

    auto out = std::make_shared<Outcome>();
    HTTPClient::shared()->postMultipart(url("/proxy/upfile/upload"), form, {},
                                        [out](const net::HTTPResponse& r, const auto& e) {
                                            out->response = r;
                                            out->error = e;
                                            ++out->calls;
                                        });
    ASSERT_TRUE(waitFor([out] { return out->calls > 0; }));
    ASSERT_FALSE(out->error);
    auto seen = service().state().requestLog("/proxy/upfile/upload").at(0);
    EXPECT_EQ(seen.param("userId"), "20160001");
    // The Content-Type the service received must be exactly the form's, including whatever
    // boundary the form chose.
    EXPECT_EQ(seen.header("Content-Type"), form.contentType());
    ASSERT_EQ(seen.files.size(), 2u);
    // The tests do not rely on the order of the two file parts.
    const auto& file = seen.files[0].name == "file" ? seen.files[0] : seen.files[1];
    EXPECT_EQ(file.fileName, "head.jpg");
    EXPECT_EQ(file.contentType, "image/jpeg");
    // All 29 bytes arrive, including the zero byte and the text that looks like a boundary.
    EXPECT_EQ(file.content.size(), 29u);
    EXPECT_EQ(file.content.substr(0, 3), "\xff\xd8\xff");
}

TEST_F(HTTPClientTest, CookiesFromRepliesAreStoredAndSentWithMatchingRequests) {
    auto store = net::CookieStore::shared();
    // The attributes are percent-encoded "Path=/" and "Path=/mapi", and the admin route returns
    // them in a Set-Cookie reply.
    ASSERT_FALSE(get("/__admin/setCookie?name=sid&value=abc&attributes=Path%3D%2F").error);
    ASSERT_FALSE(get("/__admin/setCookie?name=scoped&value=1&attributes=Path%3D%2Fmapi").error);
    ASSERT_EQ(store->cookies().size(), 2u);
    // The stored domain is the bare host, without the port.
    EXPECT_EQ(store->cookiesForURL(url("/")).at(0).domain, "127.0.0.1");

    net::HTTPRequest withHeader;
    withHeader.url = url("/mapi/x");
    withHeader.headers.set("Cookie", "PURSE=p1");
    send(withHeader);
    // The store's cookies go first, with the /mapi-scoped one ahead of the root one, and the
    // request's own Cookie field is appended after them.
    EXPECT_EQ(service().state().requestLog("/mapi/x").at(0).header("Cookie"), "scoped=1; sid=abc; PURSE=p1");

    get("/zoq/static/test/hello.json");
    // scoped has Path=/mapi, so this path gets only sid.
    EXPECT_EQ(service().state().requestLog("/zoq/static/test/hello.json").at(0).header("Cookie"), "sid=abc");

    // The plain loader adds nothing of ours.
    auto plain = std::make_shared<Outcome>();
    // load sends no custom fields and no cookies. /plain has no route, hence the 404. Only Host
    // and Accept may appear in the log.
    HTTPClient::shared()->load(url("/plain"), [plain](const net::HTTPResponse& r, const auto&) {
        plain->response = r;
        ++plain->calls;
    });
    ASSERT_TRUE(waitFor([plain] { return plain->calls > 0; }));
    EXPECT_EQ(plain->response.statusCode, 404);
    auto seen = service().state().requestLog("/plain").at(0);
    EXPECT_EQ(seen.header("Cookie"), "");
    for (const auto& [name, value] : seen.headers) EXPECT_TRUE(name == "Host" || name == "Accept") << name;

    // Redirects are followed; a cookie set on the way belongs to the hop that set it.
    const std::string redirect = "/__admin/redirect?to=%2Fzoq%2Fstatic%2Ftest%2Fhello.json&setCookie=hop%3D1";
    // hop=1 is set with no Path by /__admin/redirect, so its default path is /__admin. It matches
    // /__admin/x, but it does not go to the redirect target, which logs only sid.
    auto redirected = get(redirect);
    EXPECT_EQ(redirected.response.statusCode, 200);
    // url stays the URL that was asked for, and finalURL is where the redirects ended.
    EXPECT_EQ(redirected.response.url, url(redirect));
    EXPECT_EQ(redirected.response.finalURL, url("/zoq/static/test/hello.json"));
    EXPECT_EQ(store->cookieHeaderForURL(url("/__admin/x")), "hop=1; sid=abc");
    EXPECT_EQ(service().state().requestLog("/zoq/static/test/hello.json").at(1).header("Cookie"), "sid=abc");

    store->deleteAllCookies();
    get("/zoq/static/test/hello.json");
    // Index 2 is the third request to this path. With the store emptied, it carries no Cookie
    // field at all.
    EXPECT_EQ(service().state().requestLog("/zoq/static/test/hello.json").at(2).header("Cookie"), "");
}

TEST_F(HTTPClientTest, CancellingTheQueueCallsEveryRequestBackOnceWithACancellation) {
    // A held path never answers, so each of these requests ends only through the client's own
    // cancellation.
    service().state().holdPath("/slow");  // never answered: the outcome is the client's
    auto client = HTTPClient::shared();
    auto calls = std::make_shared<std::vector<Outcome>>(4);
    for (int i = 0; i < 4; ++i) {
        net::HTTPRequest r;
        r.url = url("/slow");
        client->send(r, [calls, i](const net::HTTPResponse& resp, const auto& e) {
            (*calls)[i].response = resp;
            (*calls)[i].error = e;
            ++(*calls)[i].calls;
        });
    }
    EXPECT_EQ(client->operationCount(), 4u);
    // The test waits until a transfer has reached the service, so the cancel hits requests that
    // are actually running, not only queued ones.
    ASSERT_TRUE(waitFor([&] { return service().state().requestLog("/slow").size() >= 1; }));
    client->cancelAllOperations();
    client->cancelAllOperations();  // a second cancel changes nothing
    EXPECT_EQ(client->operationCount(), 0u);
    // Not running any more, but not yet answered: the completions wait on the main queue.
    EXPECT_EQ(client->undeliveredCount(), 4u);
    ASSERT_TRUE(waitFor([calls] {
        for (auto& c : *calls)
            if (c.calls == 0) return false;
        return true;
    }));
    // The loop turns for another 0.3 seconds, so a second delivery of any completion would show up
    // in the counts below.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(client->undeliveredCount(), 0u);
    for (auto& c : *calls) {
        EXPECT_EQ(c.calls, 1);
        ASSERT_TRUE(c.error);
        EXPECT_EQ(c.error->code, fnd::url_error::kCancelled);
        EXPECT_EQ(c.error->domain, fnd::url_error::kDomain);
        // Even a cancelled request reports the URL it was sent to.
        EXPECT_EQ(c.response.url, url("/slow"));
    }
    // The client still works afterwards, and cancelling a finished task does nothing.
    auto after = std::make_shared<int>(0);
    net::HTTPRequest r;
    r.url = url("/zoq/static/test/hello.json");
    auto task = client->send(r, [after](const net::HTTPResponse&, const auto& e) { *after += e ? 100 : 1; });
    // A finished transfer stops running before its completion has run.
    for (int i = 0; i < 1000 && task->state() == net::HTTPTask::State::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client->operationCount(), 0u);
    EXPECT_EQ(client->undeliveredCount(), 1u);
    EXPECT_EQ(*after, 0);
    ASSERT_TRUE(waitFor([after] { return *after > 0; }));
    EXPECT_EQ(client->undeliveredCount(), 0u);
    // Cancelling an already completed task would add 100 through the error branch. *after stays 1
    // and the state stays Completed.
    task->cancel();
    runUntilIdle();
    EXPECT_EQ(*after, 1);
    EXPECT_EQ(task->state(), net::HTTPTask::State::Completed);
}

TEST_F(HTTPClientTest, ScopedFieldsAndCookiesGoOnlyToTheHopsTheScopeAllows) {
    svc::registerTestPageEndpoints(service());
    svc::Service& other = otherOrigin();
    const std::string home = service().baseURL() + "/";
    // The scope lists the fields that may go only to URLs its predicate accepts. Here that means
    // URLs that start with the main service's base URL.
    auto scope = std::make_shared<net::HeaderScope>();
    scope->fields = {"token", "Cookie"};
    scope->allows = [home](const std::string& u) { return u.rfind(home, 0) == 0; };
    ASSERT_FALSE(get("/__admin/setCookie?name=jar&value=1&attributes=Path%3D%2F").error);
    // Each request carries two scoped fields (token, Cookie) and one unscoped field (devid), so
    // the log shows which of them travel.
    auto scoped = [&](const std::string& target, const std::string& method = "GET") {
        net::HTTPRequest r;
        r.method = method;
        r.url = target;
        r.headers.set("token", "T");
        r.headers.set("Cookie", "PURSE=p");
        r.headers.set("devid", "D");
        if (method == "POST") r.body = "a=1";
        r.scope = scope;
        return send(r);
    };
    auto seen = [](svc::Service& at, size_t i) { return at.state().requestLog("/__test/reply").at(i); };

    // Another origin gets neither the scoped fields nor any cookie; other fields go along.
    auto away = scoped(redirectURL(other.baseURL() + "/__test/reply?body=there"));
    EXPECT_EQ(away.response.body, "there");
    EXPECT_EQ(away.response.finalURL, other.baseURL() + "/__test/reply?body=there");
    // The first hop is on the allowed origin, so the redirect endpoint itself still received the
    // token.
    EXPECT_EQ(service().state().requestLog("/__test/redirect").at(0).header("token"), "T");
    EXPECT_EQ(seen(other, 0).header("token"), "");
    EXPECT_EQ(seen(other, 0).header("Cookie"), "");
    // devid is not in the scope, so it follows the redirect to the other origin.
    EXPECT_EQ(seen(other, 0).header("devid"), "D");

    // Hops within the allowed origin keep them, with a cookie set on the way.
    auto within = scoped(url("/__admin/redirect?to=%2F__test%2Freply%3Fbody%3Dhome&setCookie=hop%3D1%3B%20Path%3D%2F"));
    EXPECT_EQ(within.response.body, "home");
    EXPECT_EQ(seen(service(), 0).header("token"), "T");
    EXPECT_EQ(seen(service(), 0).cookie("hop"), "1");
    EXPECT_EQ(seen(service(), 0).cookie("jar"), "1");
    EXPECT_EQ(seen(service(), 0).cookie("PURSE"), "p");

    // Once a hop has left, coming back brings nothing back.
    scoped(redirectURL(other.baseURL() + "/__test/redirect?to=" + net::percentEncode(url("/__test/reply?body=back"))));
    EXPECT_EQ(seen(service(), 1).param("body"), "back");
    EXPECT_EQ(seen(service(), 1).header("token"), "");
    EXPECT_EQ(seen(service(), 1).header("Cookie"), "");
    // A first hop the scope refuses goes without them too.
    scoped(other.baseURL() + "/__test/reply?body=direct");
    EXPECT_EQ(seen(other, 1).param("body"), "direct");
    EXPECT_EQ(seen(other, 1).header("token"), "");

    // 302 turns a POST into a GET without body; 307 keeps both.
    scoped(redirectURL(url("/__test/reply?body=x"), 302), "POST");
    EXPECT_EQ(seen(service(), 2).method, "GET");
    EXPECT_EQ(seen(service(), 2).body, "");
    scoped(redirectURL(url("/__test/reply?body=x"), 307), "POST");
    EXPECT_EQ(seen(service(), 3).method, "POST");
    EXPECT_EQ(seen(service(), 3).param("a"), "1");

    // The same limits whoever follows: 16 redirects, then an error; http(s) only.
    for (bool withScope : {false, true}) {
        SCOPED_TRACE(withScope);
        auto follow = [&](const std::string& target) {
            net::HTTPRequest r;
            r.url = target;
            if (withScope) r.scope = scope;
            return send(r);
        };
        // 16 redirects in a row are still followed, and the response url stays the first URL.
        auto sixteen = follow(redirectURL(url("/__test/reply?body=end"), 302, 16));
        EXPECT_FALSE(sixteen.error);
        EXPECT_EQ(sixteen.response.body, "end");
        EXPECT_EQ(sixteen.response.url, redirectURL(url("/__test/reply?body=end"), 302, 16));
        // The 17th redirect ends the request with kBadServerResponse instead of a reply.
        auto seventeen = follow(redirectURL(url("/__test/reply?body=end"), 302, 17));
        ASSERT_TRUE(seventeen.error);
        EXPECT_EQ(seventeen.error->code, fnd::url_error::kBadServerResponse);
        // A redirect to a non-http(s) scheme fails as unsupported.
        auto ftp = follow(redirectURL("ftp://127.0.0.1/x"));
        ASSERT_TRUE(ftp.error);
        EXPECT_EQ(ftp.error->code, fnd::url_error::kUnsupportedURL);
    }

    // Cancelling between hops calls back once, with the cancellation.
    service().state().holdPath("/slow");  // never answered: the outcome is the client's
    net::HTTPRequest slow;
    // The first hop redirects and the second waits on the held /slow, so the cancel arrives after
    // a redirect has already been followed.
    slow.url = redirectURL(url("/slow"));
    slow.scope = scope;
    auto outcome = std::make_shared<Outcome>();
    auto task = HTTPClient::shared()->send(slow, [outcome](const net::HTTPResponse& r, const auto& e) {
        outcome->response = r;
        outcome->error = e;
        ++outcome->calls;
    });
    ASSERT_TRUE(waitFor([&] { return !service().state().requestLog("/slow").empty(); }));
    task->cancel();
    ASSERT_TRUE(waitFor([outcome] { return outcome->calls > 0; }));
    runUntilIdle();
    // runUntilIdle above gives any second delivery the chance to run before the count is checked.
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, fnd::url_error::kCancelled);
}

TEST_F(HTTPClientTest, TransportFailuresKeepThePlatformCodes) {
    service().state().holdPath("/slow");  // never answered: the outcome is the client's
    net::HTTPRequest slow;
    slow.url = url("/slow");
    // The 0.3-second time-out expires while /slow holds the request.
    slow.timeout = 0.3;
    auto timedOut = send(slow);
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code, fnd::url_error::kTimedOut);
    EXPECT_EQ(timedOut.error->localizedDescription(), "The request timed out.");
    // The failing URL is put in the error's userInfo under this key.
    EXPECT_EQ(timedOut.error->userInfo.at("NSErrorFailingURLStringKey"), url("/slow"));

    // Status codes are not transport failures.
    service().state().forceHTTPStatus("/mapi/boom", 500);
    auto failed = get("/mapi/boom");
    EXPECT_FALSE(failed.error);
    EXPECT_EQ(failed.response.statusCode, 500);

    // The URL is taken while the service still listens, so the request goes to a port where
    // nothing answers any more.
    std::string closed = url("/");
    service_->stop();
    net::HTTPRequest refused;
    refused.url = closed;
    auto noServer = send(refused);
    ASSERT_TRUE(noServer.error);
    EXPECT_EQ(noServer.error->code, fnd::url_error::kCannotConnectToHost);

    // The ftp scheme is refused before any connection is tried.
    net::HTTPRequest bad;
    bad.url = "ftp://127.0.0.1/x";
    auto unsupported = send(bad);
    ASSERT_TRUE(unsupported.error);
    EXPECT_EQ(unsupported.error->code, fnd::url_error::kUnsupportedURL);
}

// Transfers one after another run on one reset handle: nothing of one
// (method, body, fields, cookies, no-body, file) reaches the next, and a new
// trust setting gets a handle of its own.
TEST_F(HTTPClientTest, AReusedHandleCarriesNothingOfTheTransferBefore) {
    // "*" lets the route answer every method the steps use.
    service().route("*", "/echo", [](const svc::ServiceRequest&) { return svc::ServiceReply::json({{"ok", 1}}); });
    // kept=1 is in the store for the whole test. A step only sends it when it sets handleCookies.
    net::CookieStore::shared()->setCookiesFromHeaders({"kept=1; Path=/"}, url("/"));
    struct Step {
        const char* method;
        const char* body;
        bool withFields;  // "X-Only-Here" and a Cookie field of its own
        bool handleCookies;
        bool toFile;
    };
    const Step steps[] = {
        {"PUT", "a=1", true, true, false},   {"GET", "", false, false, false}, {"HEAD", "", true, true, false},
        {"GET", "", false, false, true},     {"POST", "", false, false, false}, {"DELETE", "", false, true, false},
        {"GET", "", false, false, false},
    };
    // The engine is acquired here only to read how many handles it has created.
    auto engine = net::CurlEngine::acquire();
    // This first request creates the handle for the current configuration, and the count after it
    // is the baseline.
    ASSERT_FALSE(get("/echo").error);  // the configuration's first handle
    const uint64_t made = engine->handlesMade();
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.method) + (step.withFields ? " with fields" : "") + (step.toFile ? " to a file" : ""));
        net::HTTPRequest r;
        r.method = step.method;
        r.url = url("/echo");
        r.body = step.body;
        r.handleCookies = step.handleCookies;
        if (step.withFields) {
            r.headers.set("X-Only-Here", "1");
            r.headers.set("Cookie", "own=2");
        }
        Outcome out;
        if (step.toFile) {
            auto done = std::make_shared<std::optional<std::string>>();
            // Capturing by reference is fine here, because waitFor blocks until the download's
            // completion has run.
            HTTPClient::shared()->download(r, [&](const net::HTTPResponse&) { return sandbox() + "/echo.json"; },
                                           [done](const net::HTTPResponse&, const std::string& path, const auto& e) {
                                               *done = e ? "" : path;
                                           });
            ASSERT_TRUE(waitFor([done] { return done->has_value(); }));
            EXPECT_FALSE((*done)->empty());
        } else {
            out = send(r);
            ASSERT_FALSE(out.error) << out.error->description;
            EXPECT_EQ(out.response.statusCode, 200);
            // After a HEAD the reply's body comes again, in memory after a file.
            EXPECT_EQ(out.response.body.empty(), std::string(step.method) == "HEAD");
        }
        const auto seen = service().state().requestLog("/echo");
        ASSERT_FALSE(seen.empty());
        const auto& got = seen.back();
        EXPECT_EQ(got.method, step.method);
        EXPECT_EQ(got.body, step.body);
        EXPECT_EQ(got.hasHeader("X-Only-Here"), step.withFields);
        // For example, PUT with fields and cookies expects "kept=1; own=2", DELETE with only
        // handleCookies expects "kept=1", and a plain GET expects no Cookie field.
        const std::string cookie = std::string(step.handleCookies ? "kept=1" : "") +
                                   (step.handleCookies && step.withFields ? "; " : "") + (step.withFields ? "own=2" : "");
        EXPECT_EQ(got.header("Cookie"), cookie);
        // *step.body != 0 is true only for a non-empty body. The POST with "" must therefore go
        // out without a Content-Type left over from the PUT.
        EXPECT_EQ(got.hasHeader("Content-Type"), *step.body != 0);
    }
    // The count adds one for the baseline request before the loop.
    EXPECT_EQ(service().state().requestLog("/echo").size(), std::size(steps) + 1);
    // All seven steps reused the one handle, so none was created.
    EXPECT_EQ(engine->handlesMade(), made);

    trustService(true);  // a new configuration: its own handles
    ASSERT_FALSE(get("/echo").error);
    // Exactly one new handle appears for the new trust configuration.
    EXPECT_EQ(engine->handlesMade(), made + 1);
}

// A NUL inside a field ends its line there: the rest never goes out as a field of its own.
TEST_F(HTTPClientTest, ANulInAFieldEndsItsLine) {
    service().route("*", "/echo", [](const svc::ServiceRequest&) { return svc::ServiceReply::json({{"ok", 1}}); });
    net::HTTPRequest r;
    r.method = "GET";
    r.url = url("/echo");
    r.handleCookies = false;
    // The value is 'a', a zero byte, then CR LF and field-like text. The service must see only
    // "a", and no second field.
    r.headers.set("X-Note", std::string("a") + '\0' + "\r\nX-Smuggled: 1");
    const auto out = send(r);
    ASSERT_FALSE(out.error) << out.error->description;
    const auto seen = service().state().requestLog("/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back().header("X-Note"), "a");
    EXPECT_FALSE(seen.back().hasHeader("X-Smuggled"));
}

// A burst far over any server's per-client cap goes out through a few
// connections to the host and the rest wait in line: every request answered.
TEST_F(HTTPClientTest, ABurstOfThreeHundredRequestsIsAnsweredThroughAFewConnections) {
    constexpr int kRequests = 300;
    service().route("GET", "/storm", [](const svc::ServiceRequest& r) {
        return svc::ServiceReply::json({{"n", r.param("n")}});
    });
    // The route is held so that requests pile up and the test can see how many connections the
    // client opens.
    service().state().holdPath("/storm");
    auto outcomes = std::make_shared<std::vector<Outcome>>(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        net::HTTPRequest r;
        r.url = url("/storm?n=" + std::to_string(i));
        r.timeout = 3600;  // the line is the subject here, not the time-out
        HTTPClient::shared()->send(r, [outcomes, i](const net::HTTPResponse& resp, const auto& e) {
            (*outcomes)[i].response = resp;
            (*outcomes)[i].error = e;
            ++(*outcomes)[i].calls;
        });
    }
    // As many as the client keeps to a host reach the stand-in; the rest wait.
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount("/storm") == net::CurlEngine::kConnectionsPerHost; }));
    EXPECT_EQ(service().openConnections(), static_cast<size_t>(net::CurlEngine::kConnectionsPerHost));
    // Releasing the route lets the held replies go and the queued requests follow them through the
    // same connections.
    service().state().releasePath("/storm");
    ASSERT_TRUE(waitFor(
        [outcomes] {
            return std::all_of(outcomes->begin(), outcomes->end(), [](const Outcome& o) { return o.calls > 0; });
        },
        300));  // a safety net only: the burst ends when its last reply is in
    for (int i = 0; i < kRequests; ++i) {
        const Outcome& o = (*outcomes)[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(o.calls, 1);
        ASSERT_FALSE(o.error) << o.error->description;
        EXPECT_EQ(o.response.statusCode, 200);
        // Each reply carries its own n, so no response was delivered to the wrong request.
        EXPECT_EQ(nlohmann::json::parse(o.response.body).value("n", ""), std::to_string(i));
    }
    EXPECT_EQ(service().state().requestLog("/storm").size(), static_cast<size_t>(kRequests));
    // After the burst, the connections never grew past the per-host cap.
    EXPECT_LE(service().openConnections(), static_cast<size_t>(net::CurlEngine::kConnectionsPerHost));
}

TEST_F(HTTPClientTest, TLSIsVerifiedAndTheStandInIsTrustedOnlyThroughTheSetting) {
    trustService(false);
    auto untrusted = get("/zoq/static/test/hello.json");
    ASSERT_TRUE(untrusted.error);
    // Without the trust setting, the service's certificate fails verification with this code.
    EXPECT_EQ(untrusted.error->code, fnd::url_error::kServerCertificateUntrusted);

    trustService(true);
    auto trusted = get("/zoq/static/test/hello.json");
    // On failure, the message shows the underlying transport error.
    ASSERT_FALSE(trusted.error) << trusted.error->userInfo["NSUnderlyingError"];
    EXPECT_EQ(trusted.response.statusCode, 200);

    // The trust goes away with the setting, even with a connection left open.
    trustService(false);
    EXPECT_TRUE(get("/zoq/static/test/hello.json").error);

    std::string caFile = sandbox() + "/stand-in.pem";
    std::ofstream(caFile) << service().caCertificatePEM();
    net::Config fromFile;
    // Trust can also come from a CA file named in the configuration, here written from the
    // service's own certificate.
    fromFile.trustedCAPath = caFile;
    net::Config::set(fromFile);
    EXPECT_FALSE(get("/zoq/static/test/hello.json").error);

    // The plain listener (captcha host) needs no trust.
    net::HTTPRequest plain;
    plain.url = service().captchaBase() + "/register/service/create?v=1";
    // The captcha base is a plain listener, so it needs no trust setting.
    EXPECT_EQ(send(plain).response.statusCode, 200);
}

// The app hands the stand-in's CA over as a source: asked when a request
// first needs it, once, and never again once the setting changed.
TEST_F(HTTPClientTest, ACASourceIsAskedOnceWhenARequestFirstNeedsIt) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    net::Config config;
    // The source counts how often it is called and passes the service's own certificate through.
    config.trustedCASource = [asked, source = service().caCertificateSource()] {
        ++*asked;
        return source();
    };
    net::Config::set(config);
    // Installing the configuration does not call the source, only a request that needs it does.
    EXPECT_EQ(*asked, 0);
    for (int i = 0; i < 2; ++i) {
        auto trusted = get("/zoq/static/test/hello.json");
        ASSERT_FALSE(trusted.error) << trusted.error->userInfo["NSUnderlyingError"];
        EXPECT_EQ(trusted.response.statusCode, 200);
    }
    // Two requests, one call: the certificate obtained the first time is used again.
    EXPECT_EQ(*asked, 1);
    trustService(false);
    EXPECT_TRUE(get("/zoq/static/test/hello.json").error);
    // After the setting changed, the old source is never called again, even though the request
    // fails.
    EXPECT_EQ(*asked, 1);
}

TEST_F(HTTPClientTest, DownloadsGoToTheFileNamedFromTheSuggestedName) {
    // The tuple holds the file path, the error and the number of completions.
    auto result = std::make_shared<std::tuple<std::string, std::optional<fnd::Error>, int>>();
    auto download = [&](const std::string& path) {
        net::HTTPRequest r;
        r.url = url(path);
        std::get<2>(*result) = 0;
        HTTPClient::shared()->download(
            r, [this](const net::HTTPResponse& resp) { return sandbox() + "/Documents/" + resp.suggestedFilename(); },
            [result](const net::HTTPResponse&, const std::string& file, const std::optional<fnd::Error>& e) {
                std::get<0>(*result) = file;
                std::get<1>(*result) = e;
                ++std::get<2>(*result);
            });
        EXPECT_TRUE(waitFor([result] { return std::get<2>(*result) > 0; }));
    };

    // The suggested name arrives with "../" steps, but only its last component is used, so the
    // file lands directly in Documents.
    download("/__admin/download?size=300000&name=..%2F..%2Fevil.bin");
    ASSERT_FALSE(std::get<1>(*result));
    EXPECT_EQ(std::get<0>(*result), sandbox() + "/Documents/evil.bin");
    // The whole 300000-byte body is written to disk.
    EXPECT_EQ(fs::file_size(std::get<0>(*result)), 300000u);

    download("/zoq/static/test/hello.json");
    EXPECT_EQ(std::get<0>(*result), sandbox() + "/Documents/hello.json");
    std::ifstream in(std::get<0>(*result));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, R"({"retcode":0,"data":{"hello":"static"}})");

    service().state().holdPath("/slow");  // never answered: the outcome is the client's
    net::HTTPRequest slow;
    slow.url = url("/slow");
    slow.timeout = 0.2;
    std::get<2>(*result) = 0;
    // The time-out ends the request before any reply, so the completion reports an empty path
    // together with kTimedOut.
    HTTPClient::shared()->download(
        slow, [](const net::HTTPResponse&) { return std::string("/never"); },
        [result](const net::HTTPResponse&, const std::string& file, const std::optional<fnd::Error>& e) {
            std::get<0>(*result) = file;
            std::get<1>(*result) = e;
            std::get<2>(*result) = 1;
        });
    ASSERT_TRUE(waitFor([result] { return std::get<2>(*result) > 0; }));
    EXPECT_EQ(std::get<0>(*result), "");
    EXPECT_EQ(std::get<1>(*result)->code, fnd::url_error::kTimedOut);
}

} // namespace
