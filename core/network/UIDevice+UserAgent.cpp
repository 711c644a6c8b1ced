#include "core/network/UIDevice+UserAgent.h"

#include <cstdio>
#include <utility>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"
#include "core/session/NewUUID.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace ext {

namespace {

// A missing value leaves the field out.
void put(HeaderFields& fields, const std::string& key, const std::optional<std::string>& value) {
    if (value) fields[key] = *value;
    else fields.erase(key);
}

bool hasText(const std::optional<std::string>& v) { return v && !v->empty(); }

// The check code of the device id and version. Both stay put for a run, and the
// reversal walks grapheme clusters (most of a request's own cost when remade
// each time): remade only when the text changes, a cache per thread.
std::string deviceCheckCode(const std::string& text) {
    thread_local std::optional<std::pair<std::string, std::string>> last;
    if (!last || last->first != text) last.emplace(text, toMD5(reverseString(text)));
    return last->second;
}

HeaderFields build(bool api) {
    auto device = dev::Device::current();
    const QVMUser::Session session = QVMUser::sharedUser()->session();
    const std::string deviceId = NewUUID::identifier();
    const std::string version = fnd::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    const std::optional<std::string> appVersion = version.empty() ? std::nullopt : std::optional(version);

    HeaderFields f;
    put(f, "devid", deviceId);
    put(f, "deviceId", deviceId);
    put(f, "paltid", "IOS");
    put(f, "appver", appVersion);
    put(f, "channelId", "appleStore");
    put(f, "productid", "7000002");
    put(f, "model", device->model());
    put(f, "localizedModel", device->localizedModel());
    put(f, "systemName", device->systemName());
    put(f, "systemVersion", device->systemVersion());
    put(f, "idfa", device->isAdvertisingTrackingEnabled() ? device->advertisingIdentifier() : "-");
    put(f, "appid", "Zoq");
    if (api) put(f, "api", "app");
    if (session.isLogin) {
        put(f, "accessToken", session.accessToken);
        put(f, "passportId", session.userId);
    }
    // Carries the user id, not the name, whenever a name is stored.
    if (session.userName) put(f, "userName", session.userId);
    put(f, "mobile", session.phone);
    put(f, "mobleno", session.phone);
    put(f, "verifycode", deviceCheckCode(deviceId + appVersion.value_or("")));
    put(f, "ip", device->ipAddress());
    put(f, "SP", carrierName());
    put(f, "mac", "\u2014");
    put(f, "network", networkStatus());
    put(f, "brand", "apple");
    const dev::PixelSize pixels = device->screenPixelSize();
    char pixel[64];
    std::snprintf(pixel, sizeof pixel, "%.0f*%.0f", pixels.width, pixels.height);
    put(f, "pixel", URLEncodedString(pixel));
    put(f, "v", appVersion);
    if (session.isLogin && hasText(session.purse) && hasText(session.purseId) && hasText(session.pursesign) &&
        hasText(session.pursetimestamp)) {
        put(f, "purse", session.purse);
        put(f, "purseid", session.purseId);
        put(f, "pursesign", session.pursesign);
        put(f, "pursetimestamp", session.pursetimestamp);
    }
    // The token itself never reaches a log.
    if (session.isLogin)
        DLOG("session headers for passport %s, access token %s", session.userId->c_str(),
             hasText(session.accessToken) ? "present" : "absent");
    return f;
}

} // namespace

HeaderFields dictionaryForUserAgent() { return build(true); }

HeaderFields dictionaryForH5UserAgent() { return build(false); }

std::optional<std::string> carrierName() { return dev::Device::current()->carrierName(); }

std::optional<std::string> currentRadioAccessTechnology() {
    return dev::Device::current()->currentRadioAccessTechnology();
}

std::optional<std::string> networkStatus() {
    return networkStatusFor(net::Reachability::shared()->status(), currentRadioAccessTechnology());
}

std::optional<std::string> networkStatusFor(net::ReachabilityStatus status, const std::optional<std::string>& radio) {
    switch (status) {
    case net::ReachabilityStatus::ViaWiFi:
        return "WiFi";
    case net::ReachabilityStatus::ViaWWAN: {
        static const std::map<std::string, std::string> kRadioNames = {
            {dev::radio::kGPRS, "GPRS"},          {dev::radio::kEdge, "2.75G EDGE"},
            {dev::radio::kWCDMA, "3G"},           {dev::radio::kHSDPA, "3.5G HSDPA"},
            {dev::radio::kHSUPA, "3.5G HSUPA"},   {dev::radio::kCDMA1x, "2G"},
            {dev::radio::kCDMAEVDORev0, "3G"},    {dev::radio::kCDMAEVDORevA, "3G"},
            {dev::radio::kCDMAEVDORevB, "3G"},    {dev::radio::keHRPD, "HRPD"},
            {dev::radio::kLTE, "4G"},
        };
        if (!radio) return std::nullopt;
        auto it = kRadioNames.find(*radio);
        if (it == kRadioNames.end()) return std::nullopt;
        return it->second;
    }
    case net::ReachabilityStatus::Unknown:
    case net::ReachabilityStatus::NotReachable:
        break;
    }
    return std::string();
}

} // namespace ext
