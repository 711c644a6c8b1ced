// The notices of the home page: the announcements "/cms/notice/historyList"
// and the carousel notices "/cms/notice/homepageList", newest first, in
// pages, from the fixture notices.json; a test may put other lists in place.
#include <algorithm>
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

} // namespace

void registerNoticeEndpoints(Service& service) {
    const nlohmann::json fixtures = noticeFixtures(readFixtureFile(service.state().resourceDir() + "/notices.json"));
    auto lists = std::make_shared<FixtureOverrides>(fixtures);
    Service* origin = &service;
    for (const auto& [path, kind] : {std::pair{kAnnouncementsPath, "announcements"}, {kCarouselPath, "carousel"}}) {
        const std::string key = kind;
        service.route("POST", path, [lists, origin, key, fixture = fixtures[key]](const ServiceRequest& r) {
            const auto paging = pagingParams(r, "page", "pagesize", kDefaultPageSize, kMaxPageSize);
            if (!paging) return badNumberReply(r);
            nlohmann::json all = lists->value(key);
            // A list a test put in place is answered as it is.
            if (all == fixture) all = lastDaysBefore(std::move(all), origin->state().now());
            return okReply(r.path, {{"list", noticesPage(all, *paging, origin->baseURL())}});
        });
    }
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
