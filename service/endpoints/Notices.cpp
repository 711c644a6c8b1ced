// The notices of the home page: the announcements "/cms/notice/historyList"
// and the carousel notices "/cms/notice/homepageList", newest first, in
// pages, from the fixture notices.json; a test may put other lists in place.
// A notice's page "/m/notice/detail.do" shows it as the lists give it.
#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/HookJSON.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

constexpr const char* kAnnouncementsPath = "/cms/notice/historyList";
constexpr const char* kCarouselPath = "/cms/notice/homepageList";
constexpr long long kDefaultPageSize = 10;
constexpr long long kMaxPageSize = 100;

// The two lists by their fixture keys, each an array (empty when the fixture has none).
nlohmann::json noticeFixtures(const nlohmann::json& file) {
    nlohmann::json lists = nlohmann::json::object();
    for (const char* kind : {"announcements", "carousel"}) {
        const auto* found = file.is_object() ? fnd::jsonArray(file, kind) : nullptr;
        lists[kind] = found ? *found : nlohmann::json::array();
    }
    return lists;
}

// One page of the list; links that are paths become addresses on the origin.
nlohmann::json noticesPage(const nlohmann::json& all, const Paging& paging, const std::string& origin) {
    if (!all.is_array()) return all; // a test may answer a malformed list on purpose
    nlohmann::json out = nlohmann::json::array();
    const long long total = static_cast<long long>(all.size());
    for (long long i = paging.first(); i < total && i < paging.first() + paging.size; ++i)
        out.push_back(all[static_cast<size_t>(i)]);
    makeAbsolute(out, {"url"}, origin);
    return out;
}

// The fixture's notices keep their spacing and times of day, moved by whole
// days so that the newest falls within the day before the service's now.
nlohmann::json lastDaysBefore(nlohmann::json list, double nowSeconds) {
    constexpr long long kDay = 24LL * 3600 * 1000, kHour = 3600LL * 1000;
    constexpr const char* kTimes[] = {"begintime", "ctime"};
    if (!list.is_array()) return list;
    long long newest = 0;
    for (const auto& item : list)
        for (const char* key : kTimes)
            if (item.is_object() && item.contains(key) && item[key].is_number_integer())
                newest = std::max(newest, item[key].get<long long>());
    if (newest == 0) return list;
    const long long gap = static_cast<long long>(nowSeconds * 1000) - kHour - newest;
    const long long shift = (gap >= 0 ? gap / kDay : -((-gap + kDay - 1) / kDay)) * kDay;
    for (auto& item : list)
        for (const char* key : kTimes)
            if (item.is_object() && item.contains(key) && item[key].is_number_integer())
                item[key] = item[key].get<long long>() + shift;
    return list;
}

// A list as it is answered now: the fixture's moved to the last days.
nlohmann::json listedNow(const FixtureOverrides& lists, const nlohmann::json& fixtures, const std::string& key,
                         double now) {
    nlohmann::json all = lists.value(key);
    // A list a test put in place is answered as it is.
    return all == fixtures[key] ? lastDaysBefore(std::move(all), now) : all;
}

// The local day of a time in milliseconds, as the client's list shows its start.
std::string dayOf(long long milliseconds) {
    const std::time_t t = static_cast<std::time_t>(milliseconds / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

ServiceReply noticeDetail(const nlohmann::json& notices, const ServiceRequest& r) {
    const std::string id = r.param("id");
    for (const char* kind : {"announcements", "carousel"}) {
        const auto* list = notices.is_object() ? fnd::jsonArray(notices, kind) : nullptr;
        for (const auto& n : list ? *list : nlohmann::json::array()) {
            if (id.empty() || fnd::jsonString(n, "id") != id) continue;
            const std::string title = fnd::jsonString(n, "title");
            return h5Document("公告详情", "<div class=\"card\"><h1>" + escapeHTML(title.empty() ? "公告" : title) +
                                              "</h1><p class=\"muted\">" +
                                              dayOf(static_cast<long long>(fnd::jsonDouble(n, "begintime"))) +
                                              "</p><p>" + escapeHTML(fnd::jsonString(n, "content")) + "</p></div>");
        }
    }
    return h5Document("公告详情", noteHTML("公告不存在", "这条公告不存在或已撤下。"));
}

} // namespace

void registerNoticeEndpoints(Service& service) {
    const nlohmann::json fixtures = noticeFixtures(readFixtureFile(service.state().resourceDir() + "/notices.json"));
    auto lists = std::make_shared<FixtureOverrides>(fixtures);
    Service* origin = &service;
    for (const auto& [path, kind] : {std::pair{kAnnouncementsPath, "announcements"}, {kCarouselPath, "carousel"}}) {
        const std::string key = kind;
        service.route("POST", path, [lists, origin, key, fixtures](const ServiceRequest& r) {
            const auto paging = pagingParams(r, "page", "pagesize", kDefaultPageSize, kMaxPageSize);
            if (!paging) return badNumberReply(r);
            const nlohmann::json all = listedNow(*lists, fixtures, key, origin->state().now());
            return okReply(r.path, {{"list", noticesPage(all, *paging, origin->baseURL())}});
        });
    }
    service.route("GET", "/m/notice/detail.do", [lists, origin, fixtures](const ServiceRequest& r) {
        nlohmann::json now = nlohmann::json::object();
        for (const char* kind : {"announcements", "carousel"})
            now[kind] = listedNow(*lists, fixtures, kind, origin->state().now());
        return noticeDetail(now, r);
    });
    // Test hooks: kind=announcements|carousel list=JSON ("null" goes back to the fixture), or reset.
    service.route("POST", "/__admin/notices", [lists](const ServiceRequest& r) {
        const std::string kind = r.param("kind");
        if (kind != "announcements" && kind != "carousel")
            return ServiceReply::json({{"error", "kind is announcements or carousel"}}, 400);
        nlohmann::json list;
        if (auto refused = readHookJSON(r.param("list"), "list", list)) return *refused;
        lists->set(kind, list);
        return ServiceReply::json({{"ok", true}});
    });
    service.route("POST", "/__admin/notices/reset", [lists](const ServiceRequest&) {
        lists->reset();
        return ServiceReply::json({{"ok", true}});
    });
}

} // namespace svc
