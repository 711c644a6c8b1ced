/*
 * Sends analytics events and keeps a separate comma-separated file log. An event call builds one
 * tab-separated line on the caller's thread: the device fields of defaultDotString, then the key,
 * the code and the time. On the main queue it stores that line in contentStr and posts it with
 * upload. The file-log calls append lines to Documents/recoder under fileMutex_, and an upload
 * whose reply has retcode 0 deletes that file. Callbacks hold the shared recorder weakly, so a
 * block or reply that outlives it does nothing.
 */
#include "core/services/HTObservePointRecoder.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/network/UIDevice+UserAgent.h"
#include "core/session/NewUUID.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"

namespace {

// The placeholder for any field without a value, so a missing value still takes its column and the
// number of tabs stays fixed.
constexpr const char* kNone = "-";

// Absent and empty both become "-".
std::string orNone(const std::optional<std::string>& v) { return v && !v->empty() ? *v : kNone; }

std::string networkField() {
    auto reachability = net::Reachability::shared();
    // Wi-Fi is asked first, so it wins when both report reachable; neither gives "noNetwork".
    if (reachability->isReachableViaWiFi()) return "wifi";
    if (reachability->isReachableViaWWAN()) return "2G/3G/4G";
    return "noNetwork";
}

// Line breaks trimmed at both ends, every other one removed.
std::string flatten(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string s = *text;
    const size_t b = s.find_first_not_of("\r\n");
    // Empty text, or text made only of line breaks, yields an empty string.
    if (b == std::string::npos) return {};
    s = s.substr(b, s.find_last_not_of("\r\n") - b + 1);
    // Breaks inside the text are dropped with nothing in their place: "\r\nab\ncd\n" trims to
    // "ab\ncd" and ends as "abcd".
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }), s.end());
    return s;
}

} // namespace

std::shared_ptr<HTObservePointRecoder> HTObservePointRecoder::sharedRecoder() {
    return fnd::shared<HTObservePointRecoder>();
}

HTObservePointRecoder::HTObservePointRecoder() = default;

void HTObservePointRecoder::recoderstatusWithKey(const Text& key) { recoderStatusWithKey(key, 0, std::nullopt); }

void HTObservePointRecoder::recoderStatusWithKey(const Text& key, long code) {
    recoderStatusWithKey(key, code, std::nullopt);
}

// Static entry that reaches the shared instance, always with code 0.
void HTObservePointRecoder::recorderStatusWithKey(const Text& key) { sharedRecoder()->recoderStatusWithKey(key, 0); }

void HTObservePointRecoder::recoderStatusWithKey(const Text& key, long code, const Text&) {
    // The line and its time are fixed here on the calling thread, so the recorded time is that of
    // the call, not of when the main queue runs the block.
    const std::string line = lineWithKey(key, code, dateTime());
    // Held weakly so a queued block does not keep the recorder alive; if the recorder is gone, the
    // event is dropped.
    std::weak_ptr<HTObservePointRecoder> weak = sharedRecoder();
    fnd::MainQueue::async([weak, line] {
        auto self = weak.lock();
        if (!self) return;
        // Storing and sending run in one main-queue block, so upload reads back the line this call
        // set.
        self->setContentStr(line);
        self->upload();
    });
}

std::string HTObservePointRecoder::defaultDotString() const {
    auto device = dev::Device::current();
    const QVMUser::Session session = QVMUser::sharedUser()->session();
    const std::string deviceId = NewUUID::identifier();
    const std::string version = fnd::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    const dev::PixelSize pixels = device->screenPixelSize();
    char screen[64];
    // Pixel sizes are cut to whole numbers: 750.0 by 1334.0 gives "750*1334".
    std::snprintf(screen, sizeof screen, "%d*%d", static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    const std::string ip = ext::getIPAddress();

    const std::string fields[] = {
        "apple",
        "iPhone",
        screen,
        networkField(),
        orNone(ext::carrierName()),
        ip == "error" ? kNone : ip,
        orNone(session.userId),
        device->isAdvertisingTrackingEnabled() ? device->advertisingIdentifier() : kNone,
        kNone,
        "appleStore",
        orNone(version),
        deviceId,
        "iOS",
        "7000002",
        "iPhone",
        device->systemName(),
        device->systemVersion(),
        // The access token has no place in an analytics store.
        kNone,
        "zoq",
        ext::toMD5(deviceId + version),
        orNone(session.phone),
    };
    std::string out;
    // Every field, the last included, is followed by a tab, so lineWithKey can append the key
    // directly.
    for (const auto& f : fields) out += f + "\t";
    return out;
}

std::string HTObservePointRecoder::lineWithKey(const Text& key, long code, const std::string& time) const {
    // With no key, a lone tab keeps the key column: for code 5 the line ends with the phone field,
    // two tabs, "5", a tab and the time.
    return defaultDotString() + (key ? *key + "\t" : std::string("\t")) + std::to_string(code) + "\t" + time;
}

HTObservePointRecoder::Text HTObservePointRecoder::contentStr() const {
    // The value is copied under mutex_, so a caller gets a whole value even while setContentStr
    // runs on another thread.
    std::lock_guard lock(mutex_);
    return contentStr_;
}

void HTObservePointRecoder::setContentStr(const Text& line) {
    std::lock_guard lock(mutex_);
    contentStr_ = line;
}

void HTObservePointRecoder::upload() {
    const Text line = contentStr();
    // Nothing is sent until a line has been set.
    if (!line) return;
    // The line travels with its own request, so a re-send after a refresh carries it again.
    std::weak_ptr<HTObservePointRecoder> weak = sharedRecoder();
    QVMNetworkClient::sharedClient()->uploadDot(
        QVMConfig::apiURL(kCollectPath), *line,
        [weak](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            auto self = weak.lock();
            // A gone recorder, a transport error or a reply that is not a JSON object leaves the
            // file log as it is.
            if (!self || error || !reply.is_object()) return;
            auto code = reply.find("retcode");
            // Only a retcode that converts to 0 counts as accepted; the file log at filePath is
            // then deleted.
            if (code != reply.end() && fnd::jsonToInteger(*code) == 0) self->removeRecoderFile();
        });
}

// Formatted with kTimePattern, which the member formatter was built with.
std::string HTObservePointRecoder::dateTime() const { return dateFormatter_.stringFromDate(fnd::Date::now()); }

std::string HTObservePointRecoder::filePath() const {
    return fnd::FileManager::join(fnd::FileManager::documentsDirectory(), "recoder");
}

void HTObservePointRecoder::removeRecoderFile() {
    const std::string path = filePath();
    // Checking first means a missing file is simply left alone.
    if (fnd::FileManager::fileExists(path)) fnd::FileManager::removeItem(path);
}

void HTObservePointRecoder::recoderAtFunctionURL(const Text& functionURL, long code, const Text& description) {
    recoderAtFunctionURL(functionURL, code, std::nullopt, std::nullopt, description, std::nullopt);
}

void HTObservePointRecoder::recoderAtFunctionURL(const Text& functionURL, long code, const Text& description,
                                                 const Text& requestMsg) {
    recoderAtFunctionURL(functionURL, code, std::nullopt, std::nullopt, description, requestMsg);
}

void HTObservePointRecoder::recoderAtFunctionURL(const Text& functionURL, long code, const Text& userName,
                                                 const Text& phoneNumber, const Text& description) {
    recoderAtFunctionURL(functionURL, code, userName, phoneNumber, description, std::nullopt);
}

void HTObservePointRecoder::recoderAtFunctionURL(const Text& functionURL, long code, const Text& userName,
                                                 const Text& phoneNumber, const Text& description,
                                                 const Text& requestMsg) {
    // Without a function URL nothing is written.
    if (!functionURL) return;
    auto user = QVMUser::sharedUser();
    // A given name or phone wins, even when empty; otherwise the stored user's value is used, or
    // "" when the user has none.
    const std::string name = userName ? *userName : user->userName().value_or("");
    const std::string phone = phoneNumber ? *phoneNumber : user->phone().value_or("");
    // Example: code 404, name "a", phone "1", URL "/f" and description "x\n" give the time
    // followed by ",10000,404,a,1,/f,x".
    std::string line = dateTime() + ",10000," + std::to_string(code) + "," + name + "," + phone + "," + *functionURL +
                       "," + flatten(description);
    // The request message becomes one more field only when something is left after flatten.
    if (const std::string message = flatten(requestMsg); !message.empty()) line += "," + message;
    writeToFile(line + "\n");
}

void HTObservePointRecoder::writeToFile(const std::string& text) {
    // The file is read whole and written back with the text added; the lock stops two appends from
    // reading the same old contents, which would lose one line.
    std::lock_guard lock(fileMutex_);
    const std::string path = filePath();
    const auto existing = fnd::FileManager::readFile(path);
    fnd::FileManager::writeFile(path, existing.value_or("") + text);
}

namespace {
std::shared_ptr<HTObserverPoint> makePoint(std::string className, std::string selectorName, const std::string& key) {
    auto p = std::make_shared<HTObserverPoint>();
    p->className = std::move(className);
    p->selectorName = std::move(selectorName);
    p->key = key;
    return p;
}
} // namespace

std::shared_ptr<HTObserverPoint> HTObserverPoint::pointWithEnterClassname(const std::string& className,
                                                                          const std::string& key) {
    // Enter and exit points differ only in the prefix on className; selectorName stays empty and
    // type stays 0.
    return makePoint("enter" + className, {}, key);
}

std::shared_ptr<HTObserverPoint> HTObserverPoint::pointWithExitClassname(const std::string& className,
                                                                         const std::string& key) {
    return makePoint("exit" + className, {}, key);
}

std::shared_ptr<HTObserverPoint> HTObserverPoint::pointWithSelectorName(const std::string& selectorName,
                                                                        const std::string& key) {
    // Here className stays empty instead.
    return makePoint({}, selectorName, key);
}
