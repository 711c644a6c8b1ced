/*
 * Serves pages from a URL table to the web view as its resource loader, answering on a later
 * main-queue turn and logging every request. A URL in failures gets its error, one in responses
 * gets that response, and anything else gets a 404 page. With holdReplies set, replies wait until
 * release queues them, which lets tests overlap loads.
 */
#pragma once

#include <map>
#include <memory>
#include <functional>
#include <string>
#include <utility>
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
        // The returned cancel closure sets this flag, and a reply run afterwards calls nothing, so
        // a superseded load never completes.
        auto cancelled = std::make_shared<bool>(false);
        std::optional<fnd::Error> error;
        net::HTTPResponse response;
        // A failure takes precedence over a page registered for the same URL.
        if (auto f = failures.find(request.url); f != failures.end()) {
            error = f->second;
        } else if (auto p = responses.find(request.url); p != responses.end()) {
            response = p->second;
        } else {
            response.statusCode = 404;
            response.url = response.finalURL = request.url;
            response.body = "<title>Not Found</title>";
        }
        auto reply = [cancelled, completion, response, error] {
            if (!*cancelled) completion(response, error);
        };
        if (holdReplies)
            held.push_back(reply);
        else
            fnd::MainQueue::async(reply);
        return [cancelled] { *cancelled = true; };
    }

    // Replies wait for release() while holdReplies is set.
    void release() {
        // Queues the replies instead of running them, so they still arrive on a later turn, in the
        // order they were held.
        for (auto& reply : std::exchange(held, {})) fnd::MainQueue::async(reply);
    }

    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : requests) out.push_back(r.url);
        return out;
    }

    std::map<std::string, net::HTTPResponse> responses;
    std::map<std::string, fnd::Error> failures;
    std::vector<net::HTTPRequest> requests;
    bool holdReplies = false;
    std::vector<std::function<void()>> held;
};
