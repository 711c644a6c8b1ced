// Static files of the static-content host, under its "/zoq" base.
#include <filesystem>
#include <fstream>
#include <sstream>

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

ServiceReply notFound(const std::string& path) { return ServiceReply::text("not found: " + path, "text/plain", 404); }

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
        std::ifstream in(file, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        return ServiceReply::text(data.str(), contentTypeFor(file));
    });
}

} // namespace svc
