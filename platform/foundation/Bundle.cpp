/*
 * Finds the app's resource folder, reads its Info.json once at construction into a JSON object,
 * and answers resource-path and info-dictionary queries from those two members. When Info.json
 * cannot be read, the dictionary is an empty object, so each info getter returns its fallback.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"

namespace fnd {

namespace {
std::string defaultResourcePath() {
    const char* env = std::getenv("HARVEST_RESOURCES");
    // An empty variable counts as unset and falls through to the source-tree folder.
    if (env && *env) return env;
    return std::string(HARVEST_SOURCE_DIR) + "/resources";
}

// A resource name must stay inside the resources folder.
bool isSafeRelative(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The <= visits the last segment too, which is empty after a trailing slash; stepping past
    // size() then ends the loop. "a/../b" fails on its middle segment, while "..x" or "..." pass
    // as plain names.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::shared_ptr<Bundle> Bundle::mainBundle() { return fnd::shared<Bundle>(); }

Bundle::Bundle() : Bundle(defaultResourcePath()) {}

Bundle::Bundle(const std::string& resourcePath) : resourcePath_(resourcePath) {
    auto text = FileManager::readFile(FileManager::join(resourcePath_, "Info.json"));
    info_ = std::make_unique<nlohmann::json>(text ? parseJSONObject(*text) : nlohmann::json::object());
}

Bundle::~Bundle() = default;

std::string Bundle::pathForResource(const std::string& name, const std::string& ext) const {
    std::string file = name;
    // A dot is added only when ext lacks one: ("icon", "png") and ("icon", ".png") both give
    // "icon.png".
    if (!ext.empty()) file += ext.front() == '.' ? ext : "." + ext;
    if (!isSafeRelative(file)) return {};
    const std::string path = FileManager::join(resourcePath_, file);
    // A directory of that name yields "" just as a missing file does.
    return FileManager::fileExists(path) && !FileManager::isDirectory(path) ? path : std::string();
}

const nlohmann::json& Bundle::infoDictionary() const { return *info_; }

std::string Bundle::objectForInfoDictionaryKey(const std::string& key) const { return jsonString(*info_, key); }

std::string Bundle::shortVersionString() const { return jsonString(*info_, "CFBundleShortVersionString", "1.0.0"); }

std::string Bundle::bundleVersion() const { return jsonString(*info_, "CFBundleVersion", "1"); }

std::string Bundle::bundleIdentifier() const { return jsonString(*info_, "CFBundleIdentifier", "org.harvest.client"); }

std::string Bundle::displayName() const {
    std::string name = jsonString(*info_, "CFBundleDisplayName");
    return name.empty() ? jsonString(*info_, "CFBundleName") : name;
}

} // namespace fnd
