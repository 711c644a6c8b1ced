#include "core/network/UIDevice+UserAgent.h"

#include <cstdio>
#include <memory>
#include <mutex>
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

// What the fields are made of, read for every request: the address, network
// type and carrier can change between requests, the session at a login or
// logout, the device id when its preference is restored.
struct HeaderInputs {
    QVMUser::Session session;
    std::string deviceId, version, model, localizedModel, systemName, systemVersion, idfa, ip;
    std::optional<std::string> carrier, network;
    double pixelWidth = 0, pixelHeight = 0;

    bool operator==(const HeaderInputs&) const = default;
};

HeaderInputs readHeaderInputs() {
    auto device = dev::Device::current();
    HeaderInputs in;
    in.session = QVMUser::sharedUser()->session();
    in.deviceId = NewUUID::identifier();
    in.version = fnd::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    in.model = device->model();
    in.localizedModel = device->localizedModel();
    in.systemName = device->systemName();
    in.systemVersion = device->systemVersion();
    in.idfa = device->isAdvertisingTrackingEnabled() ? device->advertisingIdentifier() : "-";
    in.ip = device->ipAddress();
    in.carrier = carrierName();
    in.network = networkStatus();
    const dev::PixelSize pixels = device->screenPixelSize();
    in.pixelWidth = pixels.width;
    in.pixelHeight = pixels.height;
    return in;
}

HeaderFields build(const HeaderInputs& in, bool api) {
    const QVMUser::Session& session = in.session;
    const std::optional<std::string> appVersion = in.version.empty() ? std::nullopt : std::optional(in.version);

    HeaderFields f;
    put(f, "devid", in.deviceId);
    put(f, "deviceId", in.deviceId);
    put(f, "paltid", "IOS");
    put(f, "appver", appVersion);
    put(f, "channelId", "appleStore");
    put(f, "productid", "7000002");
    put(f, "model", in.model);
    put(f, "localizedModel", in.localizedModel);
    put(f, "systemName", in.systemName);
    put(f, "systemVersion", in.systemVersion);
    put(f, "idfa", in.idfa);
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
    put(f, "verifycode", deviceCheckCode(in.deviceId + appVersion.value_or("")));
    put(f, "ip", in.ip);
    put(f, "SP", in.carrier);
    put(f, "mac", "\u2014");
    put(f, "network", in.network);
    put(f, "brand", "apple");
    char pixel[64];
    std::snprintf(pixel, sizeof pixel, "%.0f*%.0f", in.pixelWidth, in.pixelHeight);
    put(f, "pixel", URLEncodedString(pixel));
    put(f, "v", appVersion);
    if (session.isLogin && hasText(session.purse) && hasText(session.purseId) && hasText(session.pursesign) &&
        hasText(session.pursetimestamp)) {
        put(f, "purse", session.purse);
        put(f, "purseid", session.purseId);
        put(f, "pursesign", session.pursesign);
        put(f, "pursetimestamp", session.pursetimestamp);
    }
    return f;
}

// The last fields made of each kind and what they were made of: most requests
// find every input as it was and share them.
struct MadeHeaders {
    std::mutex mutex;
    std::optional<HeaderInputs> inputs;
    std::shared_ptr<const HeaderFields> fields;
};

std::shared_ptr<const HeaderFields> headerFieldsFor(bool api) {
    // Never destroyed: a worker may still make a request while the process ends.
    static MadeHeaders* const made = new MadeHeaders[2];
    MadeHeaders& m = made[api ? 1 : 0];
    HeaderInputs in = readHeaderInputs();
    std::shared_ptr<const HeaderFields> fields;
    {
        std::lock_guard lock(m.mutex);
        if (m.inputs && *m.inputs == in) fields = m.fields;
    }
    if (!fields) {
        fields = std::make_shared<const HeaderFields>(build(in, api));
        std::lock_guard lock(m.mutex);
        m.inputs = in;
        m.fields = fields;
    }
    // The token itself never reaches a log.
    if (in.session.isLogin)
        DLOG("session headers for passport %s, access token %s", in.session.userId->c_str(),
             hasText(in.session.accessToken) ? "present" : "absent");
    return fields;
}

} // namespace

std::shared_ptr<const HeaderFields> sharedDictionaryForUserAgent() { return headerFieldsFor(true); }

HeaderFields dictionaryForUserAgent() { return *headerFieldsFor(true); }

HeaderFields dictionaryForH5UserAgent() { return *headerFieldsFor(false); }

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
