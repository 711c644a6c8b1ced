// Static files of the static-content host, under its "/zoq" base.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "service/HookJSON.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

namespace fs = std::filesystem;

std::string contentTypeFor(const fs::path& path) {
    std::string ext = path.extension().string();
    if (ext == ".json") return "application/json;charset=UTF-8";
    if (ext == ".html" || ext == ".htm") return "text/html;charset=UTF-8";
    if (ext == ".js") return "application/x-javascript";
    if (ext == ".txt") return "text/plain;charset=UTF-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".zip") return "application/zip";
    return "application/octet-stream";
}

constexpr const char* kRoboSwitchPath = "/zoq/static/app/switches/zoq_robo-advisor_switch.json";

ServiceReply notFound(const std::string& path) { return ServiceReply::text("not found: " + path, "text/plain", 404); }

std::string readFile(const fs::path& file) { return fnd::FileManager::readFile(file.string()).value_or(""); }

// The switch file with the "data" a test chose, else as it is.
ServiceReply roboSwitch(const ServiceState& state, const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return notFound(kRoboSwitchPath);
    const std::string text = readFile(file);
    const auto chosen = state.roboSwitchData();
    if (!chosen.overridden) return ServiceReply::text(text, contentTypeFor(file));
    auto reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object()) reply = nlohmann::json::object();
    reply.erase("data");
    // Set in-process, the text was never checked: too deep a value is left out.
    if (chosen.json && fnd::jsonDepthWithin(*chosen.json))
        reply["data"] = nlohmann::json::parse(*chosen.json, nullptr, false);
    return ServiceReply::json(reply);
}

} // namespace

void registerStaticEndpoints(Service& service) {
    std::string root = service.state().resourceDir() + "/static";
    service.routePrefix("GET", "/zoq/static/", [root](const ServiceRequest& r) {
        fs::path relative(r.path.substr(std::string("/zoq/static/").size()));
        for (const auto& part : relative)
            if (part == ".." || part == ".") return notFound(r.path);
        fs::path file = fs::path(root) / relative;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return notFound(r.path);
        return ServiceReply::text(readFile(file), contentTypeFor(file));
    });
    ServiceState& state = service.state();
    const fs::path switchFile = fs::path(root) / "app/switches/zoq_robo-advisor_switch.json";
    service.route("GET", kRoboSwitchPath,
                  [&state, switchFile](const ServiceRequest&) { return roboSwitch(state, switchFile); });
    // "data" as a JSON text; without it the file leaves the key out.
    service.route("POST", "/__admin/roboSwitch", [&state](const ServiceRequest& r) {
        if (!r.hasParam("data")) {
            state.setRoboSwitchData(std::nullopt);
        } else {
            const std::string data = r.param("data");
            nlohmann::json parsed;
            if (auto refused = readHookJSON(data, "data", parsed)) return *refused;
            state.setRoboSwitchData(data);
        }
        return ServiceReply::json({{"ok", true}});
    });
}

} // namespace svc
