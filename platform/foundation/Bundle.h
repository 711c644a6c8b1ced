#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

// The app's resources: the folder named by $HARVEST_RESOURCES, else the
// source tree's resources/. Info.json there is the info dictionary.
class Bundle {
public:
    static std::shared_ptr<Bundle> mainBundle();

    Bundle();
    explicit Bundle(const std::string& resourcePath);
    ~Bundle();

    const std::string& resourcePath() const { return resourcePath_; }
    // Path of name.ext (ext may be empty or part of name; name may hold
    // sub-folders); "" when the file does not exist or the name leaves the folder.
    std::string pathForResource(const std::string& name, const std::string& ext = {}) const;

    const nlohmann::json& infoDictionary() const;
    // A string value of the info dictionary, or "".
    std::string objectForInfoDictionaryKey(const std::string& key) const;
    // "CFBundleShortVersionString", default "1.0.0".
    std::string shortVersionString() const;
    // "CFBundleVersion", default "1".
    std::string bundleVersion() const;
    std::string bundleIdentifier() const;
    std::string displayName() const;

private:
    std::string resourcePath_;
    std::unique_ptr<nlohmann::json> info_;
};

} // namespace fnd
