// Static files of the static-content host, under its "/zoq" base.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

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

constexpr const char* kStaticPrefix = "/zoq/static/";
constexpr const char* kRoboSwitchPath = "/zoq/static/app/switches/zoq_robo-advisor_switch.json";

ServiceReply notFound(const std::string& path) { return ServiceReply::text("not found: " + path, "text/plain", 404); }

std::string readFile(const fs::path& file) { return fnd::FileManager::readFile(file.string()).value_or(""); }

constexpr std::string_view kNotInAName("\\%\0", 3);

// The regular file a request's path names under `root` (canonical), or none.
// The server decoded the path once: what is left of a "%" was encoded twice, and
// a "\\", a NUL or an empty part (an absolute path after "//") is no file name here.
// Each part is a plain name; a symbolic link may point anywhere, so the
// resolved file must still lie under the root.
std::optional<fs::path> staticFileUnder(const fs::path& root, std::string_view relative) {
    if (root.empty() || relative.empty()) return std::nullopt;
    fs::path file = root;
    for (size_t pos = 0; pos <= relative.size();) {
        const size_t slash = std::min(relative.find('/', pos), relative.size());
        const std::string_view part = relative.substr(pos, slash - pos);
        if (part.empty() || part == "." || part == ".." || part.find_first_of(kNotInAName) != std::string_view::npos)
            return std::nullopt;
        file /= part;
        pos = slash + 1;
    }
    std::error_code ec;
    const fs::path resolved = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(resolved, ec)) return std::nullopt;
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (rootEnd != root.end() || fileAt == resolved.end()) return std::nullopt;
    return resolved;
}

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
    std::error_code ec;
    const fs::path canonicalRoot = fs::canonical(root, ec);  // empty when there is none: nothing is served
    service.routePrefix("GET", kStaticPrefix, [canonicalRoot](const ServiceRequest& r) {
        const auto file = staticFileUnder(canonicalRoot, std::string_view(r.path).substr(std::strlen(kStaticPrefix)));
        if (!file) return notFound(r.path);
        return ServiceReply::text(readFile(*file), contentTypeFor(*file));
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
