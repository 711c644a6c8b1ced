#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/CallRecorder.h"

namespace sdk {

// What the app sets before starting the statistics service.
struct StatisticsConfig {
    std::string appKey;
    std::string channelId;
    bool crashReportEnabled = true;
    bool logEnabled = false;
    bool operator==(const StatisticsConfig&) const = default;
};

// Stand-in for the usage-statistics SDK: it keeps its configuration, the
// events and page visits it was told, and records every call for tests.
class StatisticsService {
public:
    struct Event {
        std::string id;
        std::string label;
        std::map<std::string, std::string> attributes;
        double time = 0;
        bool operator==(const Event&) const = default;
    };
    struct PageVisit {
        std::string page;
        double begin = 0;
        double seconds = 0;
    };

    static std::shared_ptr<StatisticsService> shared();

    // The shared configuration object the app fills before start.
    StatisticsConfig& sharedConfig() { return sharedConfig_; }
    void setAppKey(const std::string& key);
    void setChannelId(const std::string& channel);
    void setAppVersion(const std::string& version);
    void setCrashReportEnabled(bool enabled);
    void setLogEnabled(bool enabled);
    // Starts with the given configuration; an empty app key is refused, as the SDK does.
    bool start(const StatisticsConfig& config);
    bool start() { return start(sharedConfig_); }

    void event(const std::string& eventId);
    void event(const std::string& eventId, const std::string& label);
    void event(const std::string& eventId, const std::map<std::string, std::string>& attributes);
    void beginLogPageView(const std::string& page);
    // Ends the page's open visit; an end without a begin is ignored.
    void endLogPageView(const std::string& page);

    // What the SDK holds now.
    bool isStarted() const;
    StatisticsConfig activeConfig() const;
    std::string appVersion() const;
    std::vector<Event> events() const;
    std::vector<PageVisit> pageVisits() const;
    std::vector<std::string> openPages() const;

    CallRecorder& recorder() { return recorder_; }
    std::vector<RecordedCall> calls() const { return recorder_.calls(); }

private:
    void addEvent(Event e);

    mutable std::mutex mutex_;
    StatisticsConfig sharedConfig_;
    StatisticsConfig active_;
    bool started_ = false;
    std::string appVersion_;
    std::vector<Event> events_;
    std::vector<PageVisit> visits_;
    std::map<std::string, double> open_;
    CallRecorder recorder_;
};

} // namespace sdk
