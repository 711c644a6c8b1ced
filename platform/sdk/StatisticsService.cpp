/*
 * Holds the statistics configuration, events and page visits behind one mutex, and records each
 * mutating call with its arguments as strings. The setters fill sharedConfig_, which start()
 * without arguments copies into the active configuration. Events and page visits are stored
 * whether or not the service has started, each stamped with the shared clock's time.
 */
#include "platform/sdk/StatisticsService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Registry.h"

namespace sdk {

namespace {
// Booleans are recorded as "YES" or "NO" in the call arguments.
std::string flag(bool on) { return on ? "YES" : "NO"; }
} // namespace

std::shared_ptr<StatisticsService> StatisticsService::shared() { return fnd::shared<StatisticsService>(); }

void StatisticsService::setAppKey(const std::string& key) {
    recorder_.record("setAppKey", {key});
    std::lock_guard lock(mutex_);
    sharedConfig_.appKey = key;
}

void StatisticsService::setChannelId(const std::string& channel) {
    recorder_.record("setChannelId", {channel});
    std::lock_guard lock(mutex_);
    sharedConfig_.channelId = channel;
}

void StatisticsService::setAppVersion(const std::string& version) {
    recorder_.record("setAppVersion", {version});
    std::lock_guard lock(mutex_);
    // The app version is kept apart from the configuration, so start() neither copies nor checks
    // it.
    appVersion_ = version;
}

void StatisticsService::setCrashReportEnabled(bool enabled) {
    recorder_.record("setCrashReportEnabled", {flag(enabled)});
    std::lock_guard lock(mutex_);
    sharedConfig_.crashReportEnabled = enabled;
}

void StatisticsService::setLogEnabled(bool enabled) {
    recorder_.record("setLogEnabled", {flag(enabled)});
    std::lock_guard lock(mutex_);
    sharedConfig_.logEnabled = enabled;
}

bool StatisticsService::start(const StatisticsConfig& config) {
    // Recorded before the key check, so a refused start still appears among the calls.
    recorder_.record("start", {config.appKey, config.channelId, flag(config.crashReportEnabled), flag(config.logEnabled)});
    std::lock_guard lock(mutex_);
    // A refused start leaves started_ and any earlier active configuration unchanged.
    if (config.appKey.empty()) return false;
    active_ = config;
    started_ = true;
    return true;
}

void StatisticsService::addEvent(Event e) {
    // The time passed in, 0 from each event overload, is replaced by the clock's current time,
    // read before the lock is taken.
    e.time = fnd::Clock::shared().now();
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
}

void StatisticsService::event(const std::string& eventId) {
    recorder_.record("event", {eventId});
    addEvent({eventId, {}, {}, 0});
}

void StatisticsService::event(const std::string& eventId, const std::string& label) {
    recorder_.record("event", {eventId, label});
    addEvent({eventId, label, {}, 0});
}

void StatisticsService::event(const std::string& eventId, const std::map<std::string, std::string>& attributes) {
    std::vector<std::string> args{eventId};
    // Attributes are recorded after the event id as "key=value" strings, in the map's sorted key
    // order.
    for (const auto& [k, v] : attributes) args.push_back(k + "=" + v);
    recorder_.record("event", std::move(args));
    addEvent({eventId, {}, attributes, 0});
}

void StatisticsService::beginLogPageView(const std::string& page) {
    recorder_.record("beginLogPageView", {page});
    std::lock_guard lock(mutex_);
    // Beginning a page that is already open overwrites its begin time, so only one visit will be
    // recorded for it.
    open_[page] = fnd::Clock::shared().now();
}

void StatisticsService::endLogPageView(const std::string& page) {
    recorder_.record("endLogPageView", {page});
    std::lock_guard lock(mutex_);
    auto it = open_.find(page);
    if (it == open_.end()) return;
    // The visit's seconds are the clock difference: begun at 10.0 and ended at 12.5 gives begin
    // 10.0 and seconds 2.5. Erasing the entry closes the page, so a second end is ignored.
    visits_.push_back({page, it->second, fnd::Clock::shared().now() - it->second});
    open_.erase(it);
}

bool StatisticsService::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

StatisticsConfig StatisticsService::activeConfig() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::string StatisticsService::appVersion() const {
    std::lock_guard lock(mutex_);
    return appVersion_;
}

std::vector<StatisticsService::Event> StatisticsService::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<StatisticsService::PageVisit> StatisticsService::pageVisits() const {
    std::lock_guard lock(mutex_);
    return visits_;
}

std::vector<std::string> StatisticsService::openPages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // Names come out in sorted order because open_ is a map.
    for (const auto& [page, t] : open_) out.push_back(page);
    return out;
}

} // namespace sdk
