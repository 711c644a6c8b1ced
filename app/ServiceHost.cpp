#include "app/ServiceHost.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Config.h"
#include "platform/sdk/ScriptPatchLoader.h"
#include "service/HookJSON.h"
#include "service/ScriptPackageHost.h"
#include "service/Service.h"

namespace app {

namespace {

// The script patch the embedded stand-in serves: it only says it ran.
const char* kMainScript = "var harvestPatchLoaded = true;\n";

const char* kStandInFolder = "StandIn";

const char* kAdminUsage = "usage: service sms CODE | fail PATH CODE [TIMES] | delay PATH MS | robo-switch JSON|none";

// The ports the stand-in of this sandbox listened on last: "PORT PLAINPORT".
const char* kPortsFile = "ports";

// A port is kept from run to run, as a service's address is: the pictures,
// caches and pages the client keeps are filed under addresses that carry it.
std::pair<int, int> keptPorts(const std::string& file) {
    std::pair<int, int> ports{0, 0};
    if (auto text = fnd::FileManager::readFile(file)) {
        std::istringstream in(*text);
        if (!(in >> ports.first >> ports.second) || ports.first <= 0 || ports.first > 65535 || ports.second <= 0 ||
            ports.second > 65535)
            ports = {0, 0};
    }
    return ports;
}

bool parseNumber(const std::string& text, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

} // namespace

ServiceHost::ServiceHost() = default;
ServiceHost::~ServiceHost() {
    if (logger_.joinable()) {
        {
            std::lock_guard lock(loggerMutex_);
            loggerStop_ = true;
        }
        loggerWake_.notify_all();
        logger_.join();
    }
    stopKeys_ = true;  // a key still in the making is not needed any more
    // A key nobody asked for is never made.
    if (keys_.valid() && keys_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) keys_.wait();
    scripts_.reset();
    if (service_) service_->stop();
}

bool ServiceHost::start(const std::string& serviceURL, std::string& error, const std::string& caFile) {
    if (!serviceURL.empty()) {
        url_ = serviceURL;
        caFile_ = caFile;
        applySettings();
        const auto config = net::Config::current();
        if (!config.trustedCAPath.empty() && net::Config::trustedCA().empty()) {
            error = "cannot read the CA certificate " + config.trustedCAPath;
            return false;
        }
        return true;
    }
    // The stand-in's users, cards and sessions live beside the app's files, so a
    // later run with the same sandbox continues where this one stopped.
    const std::string dataDir = fnd::FileManager::join(fnd::Sandbox::home(), kStandInFolder);
    // The script packages' signing key takes longer to make than all the rest
    // of a first start (and reading it back costs a later start too), so it is
    // made or read when the stand-in first serves the package, on that
    // request's thread (and kept with the stand-in's data for later starts):
    // a run that never launches the app never pays for it. The client, which
    // reads the key when it checks the package, finds it set on the main
    // queue before the package's bytes arrive.
    keys_ = std::async(std::launch::deferred, [this, keyFile = fnd::FileManager::join(dataDir, "ScriptPackageKey.pem")] {
                auto keys = svc::ScriptPackageHost::keptKeyPair(keyFile, 1024, &stopKeys_);
                fnd::MainQueue::async([pem = keys.publicKeyPEM] {
                    fnd::Settings::shared()->setString(sdk::ScriptPatchLoader::kPublicKeySetting, pem);
                });
                return keys;
            }).share();
    svc::Service::Options options;
    options.dataDir = dataDir;
    options.maskLoggedSecrets = true;
    const std::string portsFile = fnd::FileManager::join(dataDir, kPortsFile);
    const auto kept = keptPorts(portsFile);
    std::tie(options.port, options.plainPort) = kept;
    service_ = std::make_unique<svc::Service>(options);
    if (!service_->start() && kept.first) {
        // Another program took the address meanwhile: any free port will do.
        options.port = options.plainPort = 0;
        service_.reset();  // it holds the data folder
        service_ = std::make_unique<svc::Service>(options);
        service_->start();
    }
    if (!service_->port()) {
        error = "cannot start the embedded stand-in service: " + service_->startError();
        service_.reset();
        return false;
    }
    if (std::pair(service_->port(), service_->plainPort()) != kept &&
        !fnd::FileManager::writeFile(portsFile, std::to_string(service_->port()) + " " +
                                                    std::to_string(service_->plainPort()) + "\n",
                                     0644, false))
        fnd::Log::write("ServiceHost: cannot write " + portsFile);
    scripts_ = std::make_unique<svc::ScriptPackageHost>(*service_, keys_);
    scripts_->publish(fnd::Bundle::mainBundle()->shortVersionString(), 1, {{"main.js", kMainScript}});
    applySettings();
    return true;
}

std::string ServiceHost::apiBase() const { return service_ ? service_->apiBase() : url_; }

void ServiceHost::applySettings() {
    auto settings = fnd::Settings::shared();
    auto path = fnd::Bundle::mainBundle()->pathForResource("config/services.json");
    if (!path.empty()) {
        std::ifstream in(path);
        auto config = nlohmann::json::parse(in, nullptr, false);
        if (config.is_object()) settings->merge(config);
    }
    if (service_) {
        settings->setString(QVMConfig::kAPIBaseKey, service_->apiBase());
        settings->setString(QVMConfig::kStaticBaseKey, service_->staticBase());
        settings->setString(QVMConfig::kPushBaseKey, service_->pushBase());
        settings->setString(QVMConfig::kCaptchaBaseKey, service_->captchaBase());
        // After a reset of the shared instances the key is set again (waiting for it
        // if need be); the first time, the key's own task sets it.
        if (settingsApplied_ || keys_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            settings->setString(sdk::ScriptPatchLoader::kPublicKeySetting, scripts_->publicKeyPEM());
        net::Config config;
        config.trustedCASource = service_->caCertificateSource();
        net::Config::set(config);
        settingsApplied_ = true;
    } else {
        settings->setString(QVMConfig::kAPIBaseKey, url_);
        settings->setString(QVMConfig::kStaticBaseKey, url_ + "/zoq");
        settings->setString(QVMConfig::kPushBaseKey, url_);
        settings->setString(QVMConfig::kCaptchaBaseKey, url_);
        if (!caFile_.empty()) settings->setString(kTrustedCAPathSetting, caFile_);
        net::Config config;
        config.trustedCAPath = settings->string(kTrustedCAPathSetting);
        net::Config::set(config);
    }
}

std::string ServiceHost::admin(const std::vector<std::string>& args) {
    if (!service_) return "service hooks need the embedded stand-in";
    if (args.empty()) return kAdminUsage;
    auto& state = service_->state();
    long a = 0, b = 1;
    if (args[0] == "sms" && args.size() == 2) {
        state.setSMSCode(args[1]);
        return {};
    }
    if (args[0] == "fail" && (args.size() == 3 || args.size() == 4) && parseNumber(args[2], a) &&
        (args.size() == 3 || parseNumber(args[3], b))) {
        state.forceEnvelopeCode(args[1], static_cast<int>(a), static_cast<int>(b));
        return {};
    }
    if (args[0] == "delay" && args.size() == 3 && parseNumber(args[2], a) && a >= 0) {
        state.delayPath(args[1], a / 1000.0);
        return {};
    }
    if (args[0] == "robo-switch" && args.size() == 2) {
        if (args[1] == "none") {
            state.setRoboSwitchData(std::nullopt);
            return {};
        }
        if (fnd::parseJSONValue(args[1]).is_discarded())
            return "robo-switch wants JSON or none";
        state.setRoboSwitchData(args[1]);
        return {};
    }
    return kAdminUsage;
}

void ServiceHost::logRequests() {
    if (!service_ || logger_.joinable()) return;
    service_->state().requestsSince(logMark_);  // from now on
    logger_ = std::thread([this] {
        std::unique_lock lock(loggerMutex_);
        while (!loggerWake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return loggerStop_; }))
            writeRequestLog();
        writeRequestLog();
    });
}

void ServiceHost::writeRequestLog() {
    for (const auto& r : service_->state().requestsSince(logMark_)) {
        // The parameters hold the query's and the form's, in order.
        std::string line = "harvest-service: " + r.method + " " + r.path;
        std::string params;
        for (const auto& [name, value] : r.params) params += (params.empty() ? "" : "&") + name + "=" + value;
        if (!params.empty()) line += " " + params;
        if (!r.files.empty()) line += " (" + std::to_string(r.files.size()) + " file(s))";
        fnd::Log::write(line);
    }
}

bool ServiceHost::receivedSinceLastCheck(const std::string& path, std::string& error) {
    if (!service_) {
        error = "expect-request needs the embedded stand-in";
        return false;
    }
    // The mark moves past the first such request only, so checks written in
    // the order the requests went out each find theirs. Static files may be
    // named with or without the static host's "/zoq".
    const auto newer = service_->state().requestsSince(requestMark_);
    for (size_t i = 0; i < newer.size(); ++i) {
        if (newer[i].path != path && newer[i].path != "/zoq" + path) continue;
        requestMark_ -= newer.size() - 1 - i;
        return true;
    }
    return false;
}

} // namespace app
