// The advert query "/mapi/tpk/appAdvert/queryAdvert" and its test hooks.
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/HookJSON.h"
#include "service/Service.h"
#include "service/endpoints/AdvertBoard.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr const char* kQueryPath = "/mapi/tpk/appAdvert/queryAdvert";

// Guards the registry that boards() returns; both of() and registration lock it before touching
// the map.
std::mutex boardsMutex;
// Boards by the state of their service; the routes own the boards.
std::map<const ServiceState*, std::weak_ptr<AdvertBoard>>& boards() {
    // Keyed by the address of a service's state and holding weak pointers, so the registry never
    // keeps a board alive; the route lambdas own the boards.
    static std::map<const ServiceState*, std::weak_ptr<AdvertBoard>> all;
    return all;
}

// Only a string that starts with "/" is prefixed: "/a.png" with origin O becomes O + "/a.png".
// Empty strings, full addresses and non-strings pass through unchanged.
nlohmann::json absolute(const nlohmann::json& value, const std::string& origin) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (!s.empty() && s.front() == '/') return origin + s;
    }
    return value;
}

} // namespace

// Every member function of the board locks this mutex before reading or writing the fixture or the
// overrides.
struct AdvertBoard::State {
    std::mutex mutex;
    nlohmann::json fixture;
    std::map<std::string, nlohmann::json> overrides;
};

AdvertBoard::AdvertBoard(const nlohmann::json& fixture) : state_(std::make_unique<State>()) {
    state_->fixture = fixture;
}

AdvertBoard::~AdvertBoard() = default;

// Null when no board was registered for this state or its board has been destroyed.
std::shared_ptr<AdvertBoard> AdvertBoard::of(Service& service) {
    std::lock_guard lock(boardsMutex);
    auto it = boards().find(&service.state());
    return it == boards().end() ? nullptr : it->second.lock();
}

// Any non-null JSON is stored as given, even if it is not an array, so a test can make the query
// answer a malformed list.
void AdvertBoard::setAdverts(const std::string& position, const nlohmann::json& list) {
    std::lock_guard lock(state_->mutex);
    if (list.is_null())
        state_->overrides.erase(position);
    else
        state_->overrides[position] = list;
}

void AdvertBoard::reset() {
    std::lock_guard lock(state_->mutex);
    state_->overrides.clear();
}

// An override wins over the fixture; a fixture entry is used only when it is an array; otherwise
// the list stays an empty array. The answer is a copy, so the rewriting below never touches what
// is stored.
nlohmann::json AdvertBoard::adverts(const std::string& position, const std::string& origin) const {
    std::lock_guard lock(state_->mutex);
    nlohmann::json list = nlohmann::json::array();
    auto it = state_->overrides.find(position);
    if (it != state_->overrides.end())
        list = it->second;
    else if (state_->fixture.contains(position) && state_->fixture.at(position).is_array())
        list = state_->fixture.at(position);
    if (!list.is_array()) return list;  // a test may answer a malformed list on purpose
    // Only object items get their picurl and piclink made absolute; other items are answered as
    // they are.
    for (auto& item : list) {
        if (!item.is_object()) continue;
        for (const char* key : {"picurl", "piclink"})
            if (item.contains(key)) item[key] = absolute(item[key], origin);
    }
    return list;
}

void registerAdvertEndpoints(Service& service) {
    auto board = std::make_shared<AdvertBoard>(readFixtureFile(service.state().resourceDir() + "/adverts.json"));
    {
        std::lock_guard lock(boardsMutex);
        // Drops entries whose boards are gone so the registry does not fill with dead entries.
        for (auto it = boards().begin(); it != boards().end();)
            it = it->second.expired() ? boards().erase(it) : std::next(it);
        // A second registration for the same state replaces the earlier board.
        boards()[&service.state()] = board;
    }
    Service* origin = &service;
    service.route("POST", kQueryPath, [board, origin](const ServiceRequest& r) {
        // A missing parentcode looks up the empty position; the origin is read from the service on
        // each request.
        nlohmann::json data = {{"list", board->adverts(r.param("parentcode"), origin->baseURL())}};
        return okReply(r.path, data);
    });
    // Test hooks: POST parentcode=P list=JSON (an array; "null" drops it), or reset.
    service.route("POST", "/__admin/advert", [board](const ServiceRequest& r) {
        if (r.param("parentcode").empty()) return ServiceReply::json({{"error", "missing parentcode"}}, 400);
        nlohmann::json list;
        // Malformed JSON is answered with the refusal before the board is changed.
        if (auto refused = readHookJSON(r.param("list"), "list", list)) return *refused;
        board->setAdverts(r.param("parentcode"), list);
        return ServiceReply::json({{"ok", true}});
    });
    service.route("POST", "/__admin/advert/reset", [board](const ServiceRequest&) {
        board->reset();
        return ServiceReply::json({{"ok", true}});
    });
}

} // namespace svc
