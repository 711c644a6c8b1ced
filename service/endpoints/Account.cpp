// The account pages: the overview, the activity entry, feedback and the
// two-step head-picture upload (the upload proxy, then "saveHeadPic").
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Text.h"
#include "service/Envelope.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr int kBadInput = 1;
constexpr size_t kMaxFeedbackLength = 500;
// The proxy's own limit, whatever "sizeMax" a client sends.
constexpr long long kMaxUploadBytes = 10 * 1024 * 1024;
constexpr const char* kPNGSignature = "\x89PNG\r\n\x1a\n";
constexpr const char* kHeadPicPath = "/proxy/upfile/hp/";

struct Upload {
    std::string fileName;
    std::string content;
};

struct Feedback {
    std::string userId;
    std::string content;
    std::string contact;
};

// What the account endpoints keep beside the shared state: uploaded files,
// saved head pictures and feedback.
class AccountStore {
public:
    explicit AccountStore(const std::string& resourceDir) : fixture_(readFixtureFile(resourceDir + "/accounts.json")) {
        if (!fixture_.is_object()) fixture_ = nlohmann::json::object();
    }

    nlohmann::json accountFixture(const std::string& userId) const {
        auto accounts = fixture_.value("accounts", nlohmann::json::object());
        auto it = accounts.find(userId);
        return it != accounts.end() && it->is_object() ? *it : nlohmann::json::object();
    }
    nlohmann::json appAct() const { return fixture_.value("appAct", nlohmann::json::object()); }
    bool activityOn() const { return activityOn_.load(); }
    void setActivityOn(bool on) { activityOn_ = on; }

    std::string addUpload(std::string content, double now) {
        std::lock_guard lock(mutex_);
        std::string name = "hp_" + std::to_string(static_cast<long long>(now * 1000)) + "_" +
                           std::to_string(++counter_) + ".png";
        uploads_[name] = {name, std::move(content)};
        return name;
    }
    const Upload* upload(const std::string& name) const {
        std::lock_guard lock(mutex_);
        auto it = uploads_.find(name);
        return it == uploads_.end() ? nullptr : &it->second;
    }

    void setHeadPic(const std::string& userId, const std::string& fileName) {
        std::lock_guard lock(mutex_);
        headPics_[userId] = fileName;
    }
    std::string headPic(const std::string& userId) const {
        std::lock_guard lock(mutex_);
        auto it = headPics_.find(userId);
        return it == headPics_.end() ? std::string() : it->second;
    }

    void addFeedback(Feedback f) {
        std::lock_guard lock(mutex_);
        feedback_.push_back(std::move(f));
    }
    std::vector<Feedback> feedback() const {
        std::lock_guard lock(mutex_);
        return feedback_;
    }

private:
    nlohmann::json fixture_;
    std::atomic<bool> activityOn_{true};
    mutable std::mutex mutex_;
    long counter_ = 0;
    std::map<std::string, Upload> uploads_;
    std::map<std::string, std::string> headPics_;
    std::vector<Feedback> feedback_;
};

ServiceReply overview(Service& service, const AccountStore& store, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    Refusal refusal;
    const User* user = sessionUser(state, r, refusal);
    if (!user) return *refusal;

    nlohmann::json data = store.accountFixture(user->userId);
    data["mobileno"] = user->phone;
    data["idchecked"] = user->isCertified() ? 1 : 0;
    data["cardamount"] = user->bankCards.size();
    data["transpwsetting"] = user->tradePasswordMD5.empty() ? 0 : 1;
    data["accountopened"] = user->bankCards.empty() ? 0 : 1;
    if (user->isCertified()) {
        data["realname"] = user->realName;
        data["idnumber"] = user->idNumber;
    }
    // The risk test's level, once the user took it.
    if (const RiskResult* risk = state.ledger().risk(user->userId)) {
        data["risklevel"] = risk->level;
        data["risklevelDesc"] = risk->description;
    }
    if (auto saved = store.headPic(user->userId); !saved.empty())
        data["headPic"] = service.baseURL() + kHeadPicPath + saved;
    return okReply(r.path, data);
}

ServiceReply upload(ServiceState& state, AccountStore& store, const ServiceRequest& r) {
    auto refuse = [](const std::string& message) { return ServiceReply::json({{"flag", 0}, {"msg", message}}); };
    if (r.param("backJson") != "1" || r.param("channel") != "hp") return refuse("参数错误");
    const auto sizeMax = wholeParam(r, "sizeMax", LLONG_MIN, LLONG_MAX);
    if (!sizeMax) return refuse("参数错误");
    const UploadedFile* file = nullptr;
    for (const auto& f : r.files)
        if (f.name == "file") file = &f;
    if (!file || file->content.empty()) return refuse("请选择文件");
    if (static_cast<long long>(file->content.size()) > std::min(sizeMax.value, kMaxUploadBytes)) return refuse("文件过大");
    if (file->contentType != "image/png" || file->content.rfind(kPNGSignature, 0) != 0) return refuse("文件格式错误");
    // The proxy answers without a result code: only "flag" and the stored name.
    return ServiceReply::json({{"flag", 1}, {"filename", store.addUpload(file->content, state.now())}});
}

} // namespace

void registerAccountEndpoints(Service& service) {
    ServiceState& state = service.state();
    auto store = std::make_shared<AccountStore>(state.resourceDir());

    service.route("POST", "/mapi/user/userInfoOverview",
                  [&service, store](const ServiceRequest& r) { return overview(service, *store, r); });

    service.route("POST", "/cms/act/appAct", [&service, store](const ServiceRequest& r) {
        // No activity running: an empty "data".
        if (!store->activityOn()) return okReply(r.path, nlohmann::json::object());
        nlohmann::json act = store->appAct();
        const std::string path = act.value("path", std::string("/m/act/invite.html"));
        return okReply(r.path, {{"url", service.baseURL() + path},
                                {"name", act.value("name", std::string())},
                                {"desc", act.value("desc", std::string())}});
    });

    service.route("POST", "/cms/feedback/submit", [&state, store](const ServiceRequest& r) {
        const std::string content = r.param("content");
        if (content.empty()) return failReply(r.path, kBadInput, "请输入反馈内容");
        if (content.size() > kMaxFeedbackLength * 3) return failReply(r.path, kBadInput, "反馈内容过长");
        if (!fnd::text::isValidUtf8(content)) return failReply(r.path, kBadInput, "反馈内容无效");
        store->addFeedback({state.authenticate(r, false).userId, content, r.param("contactType")});
        return okReply(r.path);
    });

    service.route("POST", "/proxy/upfile/upload",
                  [&state, store](const ServiceRequest& r) { return upload(state, *store, r); });

    service.route("POST", "/mapi/user/saveHeadPic", [&state, store](const ServiceRequest& r) {
        const Auth auth = state.authenticate(r);
        if (auth.code != 0) return failReply(r.path, auth.code, auth.message);
        const std::string name = r.param("filename");
        if (name.empty() || !store->upload(name)) return failReply(r.path, kBadInput, "图片不存在");
        store->setHeadPic(auth.userId, name);
        return okReply(r.path);
    });

    // The saved pictures, for the image loader.
    service.routePrefix("GET", kHeadPicPath, [store](const ServiceRequest& r) {
        const Upload* u = store->upload(r.path.substr(std::string(kHeadPicPath).size()));
        if (!u) return ServiceReply::text("not found", "text/plain", 404);
        return ServiceReply::text(u->content, "image/png");
    });

    // Test hook: "on" 0 ends the activity, 1 runs it again.
    service.route("POST", "/__admin/activity", [store](const ServiceRequest& r) {
        const std::string on = r.param("on");
        if (on != "0" && on != "1") return ServiceReply::json({{"error", "on must be 0 or 1"}}, 400);
        store->setActivityOn(on == "1");
        return ServiceReply::json({{"ok", true}});
    });

    service.route("GET", "/__admin/feedback", [store](const ServiceRequest&) {
        auto list = nlohmann::json::array();
        for (const auto& f : store->feedback())
            list.push_back({{"userId", f.userId}, {"content", f.content}, {"contactType", f.contact}});
        return ServiceReply::json({{"feedback", list}});
    });
}

} // namespace svc
