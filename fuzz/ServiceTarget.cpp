// Whole requests to the stand-in's dispatcher, in process: a request line,
// header fields and a body as a client writes them. Whatever they hold, each
// is answered with a status of its own (a handler that throws answers 500),
// nothing crashes, and no reply carries a file from outside the static root.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzTarget.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/URLParts.h"
#include "service/Service.h"
#include "service/endpoints/TestPages.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The files no request may read: the fixtures beside the static root (the
// users' plain passwords among them) and a few of the system's.
std::set<std::string>& secrets() {
    static std::set<std::string> files;
    return files;
}

void setUp() {
    std::error_code ec;
    const fs::path resources = svc::Service::defaultResourceDir();
    for (auto it = fs::recursive_directory_iterator(resources, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() == "static") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec))
            if (auto text = fnd::FileManager::readFile(it->path().string()); text && !text->empty()) secrets().insert(*text);
    }
    for (const char* file : {"/etc/passwd", "/etc/hostname"})
        if (auto text = fnd::FileManager::readFile(file); text && !text->empty()) secrets().insert(*text);
}

void tearDown() { secrets().clear(); }

std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The request as the server hands it on: the target's path decoded once, the
// query and a form-encoded body as parameters.
svc::ServiceRequest parseRequest(const std::string& text) {
    svc::ServiceRequest r;
    size_t headEnd = text.find("\r\n\r\n");
    const size_t bodyAt = headEnd == std::string::npos ? text.size() : headEnd + 4;
    const std::string head = text.substr(0, headEnd);
    r.body = text.substr(bodyAt);
    size_t pos = 0;
    bool first = true;
    while (pos <= head.size()) {
        const size_t end = std::min(head.find("\r\n", pos), head.size());
        const std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        if (first) {
            first = false;
            const size_t space = line.find(' ');
            r.method = line.substr(0, space);
            if (space == std::string::npos) continue;
            std::string target = line.substr(space + 1);
            target = target.substr(0, target.find(' '));
            const size_t q = target.find('?');
            r.path = net::percentDecode(target.substr(0, q));
            if (q != std::string::npos) r.query = target.substr(q + 1);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
    svc::appendFormPairs(r.query, r.params);
    if (r.header("Content-Type").find("application/x-www-form-urlencoded") != std::string::npos)
        svc::appendFormPairs(r.body, r.params);
    r.remoteAddress = "127.0.0.1";
    return r;
}

void run(const uint8_t* data, size_t size) {
    Input in(data, size);
    const svc::ServiceRequest request = parseRequest(in.rest());
    // A new stand-in for each input: no state one leaves changes the next. It
    // never starts, so a delay or a hold a request sets never waits.
    svc::Service::Options options;
    options.testHooks = true;
    svc::Service service(options);
    service.stop();
    svc::registerTestPageEndpoints(service);
    const svc::ServiceReply reply = service.handle(request);
    check(reply.status >= 100 && reply.status <= 599, "a reply has an HTTP status");
    check(reply.status != 500, "no handler throws");
    check(!secrets().count(reply.body), "no reply is a file from outside the static root");
    if (reply.contentType.rfind("application/json", 0) == 0 && request.path.rfind("/__test/", 0) != 0 &&
        request.path != "/mapi/test/reply")
        check(!nlohmann::json::parse(reply.body, nullptr, false).is_discarded(), "a JSON reply is JSON");
}

} // namespace

extern const Target kServiceTarget{"service", setUp, run, tearDown};

} // namespace fuzz
