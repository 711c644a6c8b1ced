/*
 * Checks the published version file at launch and on each return to the foreground. When the
 * reply's "data" names a newer version than the bundle's, it posts a notification one second later
 * on the main queue. The launch flag passes from the entry points through the request callback
 * into lookAt. That flag decides whether an optional update is announced; a required one always
 * is. The service must be owned by a shared_ptr from create(), because the request and the delayed
 * post both hold it through shared_from_this.
 */
#include "core/services/QVMVersionCheckService.h"

#include <algorithm>
#include <any>

#include <nlohmann/json.hpp>

#include "core/services/QVMVersionFileRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Numeric search: digit runs by value (any length), other characters by
// code; when one text is the other's start, the longer is greater.
int compareNumeric(const std::string& a, const std::string& b) {
    // Walks both texts together; a digit in both starts a run compare, anything else compares one
    // character at a time.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            std::string x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            // Leading zeros are dropped, so "007" equals "7". The min guard turns an all-zero run
            // (npos) into an empty string, which equals another zero run.
            x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
            y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
            // After zero stripping, a longer run is the larger number. For "3.10" against "3.9",
            // the runs "10" and "9" differ in length, giving 1.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (int c = x.compare(y)) return c < 0 ? -1 : 1;
            i = ei, j = ej;
        } else {
            // Compared as unsigned so that bytes above 127 sort after ASCII rather than before it.
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i, ++j;
        }
    }
    // Leftover text means the other was a prefix: "3.2.0" against "3.2" stops with ".0" left in a,
    // so it returns 1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::optional<std::string> stringField(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    return it == object.end() ? std::nullopt : fnd::jsonToString(*it);
}

void post(const char* name, const std::optional<std::string>& description) {
    // A missing description posts an empty std::any rather than an empty string.
    fnd::NotificationCenter::defaultCenter()->post(name, description ? std::any(*description) : std::any());
}

} // namespace

std::shared_ptr<QVMVersionCheckService> QVMVersionCheckService::create() {
    return std::shared_ptr<QVMVersionCheckService>(new QVMVersionCheckService());
}

std::set<QVMLaunchService::Callback> QVMVersionCheckService::answeredCallbacks() const {
    auto callbacks = QVMLaunchService::answeredCallbacks();
    callbacks.insert(Callback::WillEnterForeground);
    return callbacks;
}

bool QVMVersionCheckService::didFinishLaunchingWithOptions(const nlohmann::json&) {
    versionUpdateWithLaunch(true);
    return true;
}

void QVMVersionCheckService::applicationWillEnterForeground() { versionUpdateWithLaunch(false); }

int QVMVersionCheckService::compareVersions(const std::string& a, const std::string& b) { return compareNumeric(a, b); }

void QVMVersionCheckService::versionUpdateWithLaunch(bool launch, std::function<void()> checked) {
    // The callback keeps the service alive until the reply arrives; this throws if the object is
    // not owned by a shared_ptr.
    auto self = shared_from_this();
    QVMVersionFileRequest::checkVersion(
        [self, launch, checked](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
            self->lookAt(reply, launch);
            if (checked) checked();
        });
}

void QVMVersionCheckService::lookAt(const nlohmann::json& reply, bool launch) {
    // Only the reply counts: a refused file carries a non-zero "retcode".
    if (fnd::jsonInteger(reply, "retcode", 0) != 0) return;
    const nlohmann::json* data = fnd::jsonObject(reply, "data");
    if (!data) return;
    auto published = stringField(*data, "versionId");
    if (!published) return;
    const auto description = stringField(*data, "description");
    const bool mustUpdate = fnd::jsonBool(*data, "mustUpdate", false);
    // A published version equal to or older than the installed one ends the check here.
    if (compareVersions(*published, fnd::Bundle::mainBundle()->shortVersionString()) <= 0) return;
    // On a return to the foreground, only a required update is announced.
    if (!launch && !mustUpdate) return;
    auto self = shared_from_this();
    // Both the update flag and the description are copied into the delayed task, so it does not
    // read the reply again.
    fnd::MainQueue::after(kNotifyDelay, [self, mustUpdate, description] {
        if (mustUpdate)
            self->mustBotify(description);
        else
            self->notify(description);
    });
}

void QVMVersionCheckService::notify(const std::optional<std::string>& description) {
    post(kVersionRiseNotification, description);
}

void QVMVersionCheckService::mustBotify(const std::optional<std::string>& description) {
    post(kMustVersionUpdateNotification, description);
}
