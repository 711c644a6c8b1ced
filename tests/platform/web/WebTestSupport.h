#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/web/ResourceLoader.h"

// Serves pages from a table, one turn later, and records the requests.
class TableLoader : public web::ResourceLoader {
public:
    void page(const std::string& url, const std::string& body, long status = 200) {
        net::HTTPResponse r;
        r.statusCode = status;
        r.url = r.finalURL = url;
        r.body = body;
        responses[url] = r;
    }
    void fail(const std::string& url, long code) { failures[url] = fnd::Error(fnd::url_error::kDomain, code, "failed"); }

    Cancel load(const net::HTTPRequest& request, Completion completion) override {
        requests.push_back(request);
        auto cancelled = std::make_shared<bool>(false);
        std::optional<fnd::Error> error;
        net::HTTPResponse response;
        if (auto f = failures.find(request.url); f != failures.end()) {
            error = f->second;
        } else if (auto p = responses.find(request.url); p != responses.end()) {
            response = p->second;
        } else {
            response.statusCode = 404;
            response.url = response.finalURL = request.url;
            response.body = "<title>Not Found</title>";
        }
        fnd::MainQueue::async([cancelled, completion, response, error] {
            if (!*cancelled) completion(response, error);
        });
        return [cancelled] { *cancelled = true; };
    }

    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : requests) out.push_back(r.url);
        return out;
    }

    std::map<std::string, net::HTTPResponse> responses;
    std::map<std::string, fnd::Error> failures;
    std::vector<net::HTTPRequest> requests;
};
