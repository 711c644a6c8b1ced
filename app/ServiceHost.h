#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/ScriptPackageHost.h"

namespace svc {
class Service;
} // namespace svc

namespace app {

// Where the client's service lives: the embedded stand-in on loopback, or a
// running one named by its URL. Also fills the client's settings.
class ServiceHost {
public:
    ServiceHost();
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // The setting naming a CA certificate file (PEM) that the client trusts
    // besides the system's, for a running service with its own CA.
    static constexpr const char* kTrustedCAPathSetting = "net.trustedCAPath";

    // Empty URL: starts the embedded stand-in. A running service's CA comes
    // from `caFile`, else from the setting above. False (with a reason) when
    // the stand-in cannot listen or the CA file cannot be read.
    bool start(const std::string& serviceURL, std::string& error, const std::string& caFile = {});
    // The settings of the process: the configuration file, the service's
    // bases, its CA and the script-package key. Run again after a reset of
    // the shared instances.
    void applySettings();

    // The embedded stand-in, or null when a running one is used.
    svc::Service* embedded() const { return service_.get(); }
    std::string apiBase() const;

    // Admin hooks of the embedded stand-in: "sms CODE", "fail PATH CODE
    // [TIMES]", "delay PATH MS", "robo-switch JSON|none". An error text, or
    // "" when applied.
    std::string admin(const std::vector<std::string>& args);
    // Whether the stand-in received a request for the path after the one
    // the last successful check found (a failed check moves the mark to the
    // latest request).
    bool receivedSinceLastCheck(const std::string& path, std::string& error);
    // The embedded stand-in's requests go to the log from now on, masked as
    // its request log keeps them, a line each (written aside, the last ones
    // when the host goes).
    void logRequests();

private:
    // The script packages' signing key, made aside while the rest runs.
    std::atomic<bool> stopKeys_{false};
    std::shared_future<svc::ScriptPackageHost::KeyPair> keys_;
    bool settingsApplied_ = false;
    std::unique_ptr<svc::Service> service_;
    std::unique_ptr<svc::ScriptPackageHost> scripts_;
    std::string url_;
    std::string caFile_;
    uint64_t requestMark_ = 0;
    // The request log's writer and its mark.
    void writeRequestLog();
    std::thread logger_;
    std::mutex loggerMutex_;
    std::condition_variable loggerWake_;
    bool loggerStop_ = false;
    uint64_t logMark_ = 0;
};

} // namespace app
