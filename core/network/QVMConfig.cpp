/*
 * Reads each address from fnd::Settings and strips trailing slashes, so a base joined with a path
 * that starts with "/" has one slash there.
 */
#include "core/network/QVMConfig.h"

#include "platform/foundation/Settings.h"

namespace {

// Every trailing slash is removed, e.g. "base//" becomes "base"; a value of slashes alone becomes
// empty.
std::string base(const char* key, const std::string& def = {}) {
    std::string value = fnd::Settings::get(key, def);
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value;
}

} // namespace

std::string QVMConfig::apiBase() { return base(kAPIBaseKey); }

std::string QVMConfig::staticBase() { return base(kStaticBaseKey); }

// The trimmed static base is the default, so an unset script base follows it.
std::string QVMConfig::scriptPackageBase() { return base(kScriptPackageBaseKey, staticBase()); }

std::string QVMConfig::pushBase() { return base(kPushBaseKey); }

std::string QVMConfig::captchaBase() { return base(kCaptchaBaseKey); }

// Read as stored, without trimming.
std::string QVMConfig::hotline() { return fnd::Settings::get(kHotlineKey); }

std::string QVMConfig::apiURL(const std::string& path) { return apiBase() + path; }

std::string QVMConfig::staticURL(const std::string& path) { return staticBase() + path; }
