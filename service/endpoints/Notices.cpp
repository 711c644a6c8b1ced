// The notices of the home page: the announcements "/cms/notice/historyList"
// and the carousel notices "/cms/notice/homepageList", newest first, in
// pages, from the fixture notices.json; a test may put other lists in place.
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

constexpr const char* kAnnouncementsPath = "/cms/notice/historyList";
constexpr const char* kCarouselPath = "/cms/notice/homepageList";
constexpr long long kDefaultPageSize = 10;
constexpr long long kMaxPageSize = 100;

// The two lists by their fixture keys; a test's list replaces one until reset.
class NoticeLists {
public:
    explicit NoticeLists(nlohmann::json fixture) : fixture_(std::move(fixture)) {}

    nlohmann::json list(const std::string& kind) const {
        std::lock_guard lock(mutex_);
        if (auto it = overrides_.find(kind); it != overrides_.end()) return it->second;
        const auto* found = fixture_.is_object() ? fnd::jsonArray(fixture_, kind) : nullptr;
        return found ? *found : nlohmann::json::array();
    }
    void set(const std::string& kind, const nlohmann::json& list) {
        std::lock_guard lock(mutex_);
        if (list.is_null())
            overrides_.erase(kind);
        else
            overrides_[kind] = list;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        overrides_.clear();
    }

private:
    mutable std::mutex mutex_;
    const nlohmann::json fixture_;
    std::map<std::string, nlohmann::json> overrides_;
};

long long pageParam(const ServiceRequest& r, const char* name, long long fallback) {
    const long long value = fnd::textIntegerValue(r.param(name));
    return value < 1 ? fallback : value;
}

// One page of the list; links that are paths become addresses on the origin.
nlohmann::json page(const nlohmann::json& all, const ServiceRequest& r, const std::string& origin) {
    const long long number = pageParam(r, "page", 1);
    const long long size = std::min(pageParam(r, "pagesize", kDefaultPageSize), kMaxPageSize);
    if (!all.is_array()) return all; // a test may answer a malformed list on purpose
    nlohmann::json out = nlohmann::json::array();
    const long long total = static_cast<long long>(all.size());
    for (long long i = (number - 1) * size; i >= 0 && i < total && i < number * size; ++i) {
        nlohmann::json notice = all[static_cast<size_t>(i)];
        if (notice.is_object() && notice.contains("url") && notice["url"].is_string()) {
            const auto& url = notice["url"].get_ref<const std::string&>();
            if (!url.empty() && url.front() == '/') notice["url"] = origin + url;
        }
        out.push_back(std::move(notice));
    }
    return out;
}

nlohmann::json readFixture(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nlohmann::json::object();
    auto fixture = nlohmann::json::parse(in, nullptr, false);
    return fixture.is_discarded() ? nlohmann::json::object() : fixture;
}

} // namespace

void registerNoticeEndpoints(Service& service) {
    auto lists = std::make_shared<NoticeLists>(readFixture(service.state().resourceDir() + "/notices.json"));
    Service* origin = &service;
    for (const auto& [path, kind] : {std::pair{kAnnouncementsPath, "announcements"}, {kCarouselPath, "carousel"}}) {
        const std::string key = kind;
        service.route("POST", path, [lists, origin, key](const ServiceRequest& r) {
            return okReply(r.path, {{"list", page(lists->list(key), r, origin->baseURL())}});
        });
    }
    // Test hooks: kind=announcements|carousel list=JSON ("null" goes back to the fixture), or reset.
    service.route("POST", "/__admin/notices", [lists](const ServiceRequest& r) {
        const std::string kind = r.param("kind");
        if (kind != "announcements" && kind != "carousel")
            return ServiceReply::json({{"error", "kind is announcements or carousel"}}, 400);
        auto list = nlohmann::json::parse(r.param("list"), nullptr, false);
        if (list.is_discarded()) return ServiceReply::json({{"error", "list is not JSON"}}, 400);
        lists->set(kind, list);
        return ServiceReply::json({{"ok", true}});
    });
    service.route("POST", "/__admin/notices/reset", [lists](const ServiceRequest&) {
        lists->reset();
        return ServiceReply::json({{"ok", true}});
    });
}

} // namespace svc
