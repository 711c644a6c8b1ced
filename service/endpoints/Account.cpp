// The account pages: the overview, the activity entry, feedback and the
// two-step head-picture upload (the upload proxy, then "saveHeadPic").
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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

// Result code for any field this file refuses.
constexpr int kBadInput = 1;
// Counted in characters. Submission allows three bytes each, so 500 becomes a 1500-byte limit on
// the UTF-8 text.
constexpr size_t kMaxFeedbackLength = 500;
// A contact is a phone number; room for one written out with words around it.
constexpr size_t kMaxContactBytes = 64;
// Feedback kept (the latest), and uploads not (yet) saved as a head picture:
// anyone may send them.
constexpr size_t kFeedbackKept = 1000;
// Past this count, the oldest unsaved upload is deleted from disk.
constexpr size_t kPendingUploadsKept = 8;
// The proxy's own limit, whatever "sizeMax" a client sends.
constexpr long long kMaxUploadBytes = 10 * 1024 * 1024;
// The eight-byte signature every PNG file begins with; the upload must start with it.
constexpr const char* kPNGSignature = "\x89PNG\r\n\x1a\n";
// Serves the saved pictures and also builds the headPic URL in the overview.
constexpr const char* kHeadPicPath = "/proxy/upfile/hp/";

struct Feedback {
    std::string userId;
    std::string content;
    std::string contact;
};

// What the account endpoints keep beside the shared state: uploaded files
// (on disk, in a folder of their own that goes with the store; each user's
// saved head picture replaces the one before) and feedback.
class AccountStore {
public:
    // Anything but a JSON object is replaced by an empty one, so the later value() lookups always
    // read an object.
    AccountStore(ServiceState& state, const std::string& resourceDir)
        : state_(state), fixture_(readFixtureFile(resourceDir + "/accounts.json")) {
        if (!fixture_.is_object()) fixture_ = nlohmann::json::object();
    }
    // Removes the whole upload folder, with every pending and saved picture in it.
    ~AccountStore() {
        std::error_code ec;
        std::lock_guard lock(mutex_);
        if (!uploadDir_.empty()) std::filesystem::remove_all(uploadDir_, ec);
    }

    // A user's entry under "accounts" when it is an object, else {}. The overview then lays the
    // live fields over it.
    nlohmann::json accountFixture(const std::string& userId) const {
        auto accounts = fixture_.value("accounts", nlohmann::json::object());
        auto it = accounts.find(userId);
        return it != accounts.end() && it->is_object() ? *it : nlohmann::json::object();
    }
    nlohmann::json appAct() const { return fixture_.value("appAct", nlohmann::json::object()); }
    bool activityOn() const { return activityOn_.load(); }
    void setActivityOn(bool on) { activityOn_ = on; }

    // The stored name; empty when it could not be written.
    std::string addUpload(const std::string& content, double now) {
        // The name is made under the lock, and the file is written outside it. For example, now =
        // 1700.5 with this the third upload gives "hp_1700500_3.png". The counter keeps two
        // uploads in the same millisecond apart.
        std::string name;
        {
            std::lock_guard lock(mutex_);
            // The folder comes with the first upload (0700, as mkdtemp makes it).
            if (uploadDir_.empty()) {
                std::error_code ec;
                std::string pattern = (std::filesystem::temp_directory_path(ec) / "harvest-uploads-XXXXXX").string();
                // mkdtemp fills in the X's in place, so pattern then holds the real folder. On
                // failure the empty name makes the caller refuse.
                if (!::mkdtemp(pattern.data())) return {};
                uploadDir_ = pattern;
            }
            name = "hp_" + std::to_string(static_cast<long long>(now * 1000)) + "_" + std::to_string(++counter_) +
                   ".png";
        }
        // Until the write succeeds the name is not in pending_, so hasUpload reports it as absent.
        std::ofstream out(pathOf(name), std::ios::binary);
        if (!out.write(content.data(), static_cast<std::streamsize>(content.size())) || !out.flush()) {
            // A partly written file is removed, so no broken picture stays behind.
            removeFile(name);
            return {};
        }
        std::lock_guard lock(mutex_);
        pending_.push_back(name);
        // Saved pictures have already left pending_, so this eviction only drops uploads nobody
        // saved.
        while (pending_.size() > kPendingUploadsKept) {
            removeFile(pending_.front());
            pending_.pop_front();
        }
        return name;
    }
    bool hasUpload(const std::string& name) const {
        std::lock_guard lock(mutex_);
        return isPending(name) || savedNames_.count(name) > 0;
    }
    // The picture's bytes, read from its file; none for a name never stored.
    std::optional<std::string> uploadContent(const std::string& name) const {
        // Only names this store handed out reach the disk. Any other name gives none, which the
        // route turns into a 404.
        if (!hasUpload(name)) return std::nullopt;
        std::ifstream in(pathOf(name), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // An upload becomes the user's picture, the one before it goes.
    bool setHeadPic(const std::string& userId, const std::string& fileName) {
        std::lock_guard lock(mutex_);
        // Takes a pending upload, or the name already saved for this user, so saving the same
        // picture twice still succeeds.
        if (!isPending(fileName) && headPics_[userId] != fileName) return false;
        // Leaving pending_ protects the file from the eviction in addUpload.
        std::erase(pending_, fileName);
        std::string& current = headPics_[userId];
        // The previous picture's file is deleted unless it is the same name.
        if (!current.empty() && current != fileName) {
            savedNames_.erase(current);
            removeFile(current);
        }
        current = fileName;
        savedNames_.insert(fileName);
        return true;
    }
    std::string headPic(const std::string& userId) const {
        std::lock_guard lock(mutex_);
        auto it = headPics_.find(userId);
        return it == headPics_.end() ? std::string() : it->second;
    }

    // held is the net change in bytes: the new entry minus every evicted one. For example, at 1000
    // entries a 200-byte entry that evicts a 150-byte one reports +50. It is reported after the
    // lock is released.
    void addFeedback(Feedback f) {
        long long held = 0;
        {
            std::lock_guard lock(mutex_);
            held += bytesOf(f);
            feedback_.push_back(std::move(f));
            while (feedback_.size() > kFeedbackKept) {
                held -= bytesOf(feedback_.front());
                feedback_.pop_front();
            }
        }
        state_.noteHeldBytes("feedback", held);
    }
    // A copy taken under the lock, oldest first.
    std::vector<Feedback> feedback() const {
        std::lock_guard lock(mutex_);
        return {feedback_.begin(), feedback_.end()};
    }

private:
    // An estimate: the struct itself plus the characters of its three strings.
    static long long bytesOf(const Feedback& f) {
        return static_cast<long long>(sizeof(Feedback) + f.userId.size() + f.content.size() + f.contact.size());
    }
    // uploadDir_ is set once, before the first name is handed out.
    std::string pathOf(const std::string& name) const { return uploadDir_ + "/" + name; }
    void removeFile(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove(pathOf(name), ec);
    }
    bool isPending(const std::string& name) const {
        return std::find(pending_.begin(), pending_.end(), name) != pending_.end();
    }

    ServiceState& state_;
    nlohmann::json fixture_;
    std::atomic<bool> activityOn_{true};
    std::string uploadDir_;
    mutable std::mutex mutex_;
    long counter_ = 0;
    std::deque<std::string> pending_;          // oldest first
    std::set<std::string> savedNames_;         // every user's picture
    std::map<std::string, std::string> headPics_;  // user id -> name
    std::deque<Feedback> feedback_;
};

// Works under the state's lock. The fixture gives the base, then the user's live fields overwrite
// the same keys. The name and ID number appear only for certified users. A saved picture becomes a
// URL such as baseURL + "/proxy/upfile/hp/hp_1700500_3.png".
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

// Answers in the proxy's own {"flag", ...} shape, not the envelope of okReply. The limit is the
// smaller of "sizeMax" and 10 MiB. For example, sizeMax 2097152 refuses a 3 MB file, and sizeMax 0
// refuses every file.
ServiceReply upload(ServiceState& state, AccountStore& store, const ServiceRequest& r) {
    auto refuse = [](const std::string& message) { return ServiceReply::json({{"flag", 0}, {"msg", message}}); };
    if (r.param("backJson") != "1" || r.param("channel") != "hp") return refuse("参数错误");
    const auto sizeMax = wholeParam(r, "sizeMax", LLONG_MIN, LLONG_MAX);
    if (!sizeMax) return refuse("参数错误");
    const UploadedFile* file = nullptr;
    // If several parts are named "file", the last one wins.
    for (const auto& f : r.files)
        if (f.name == "file") file = &f;
    if (!file || file->content.empty()) return refuse("请选择文件");
    if (static_cast<long long>(file->content.size()) > std::min(sizeMax.value, kMaxUploadBytes)) return refuse("文件过大");
    // Both the declared type and the leading bytes must say PNG. rfind(..., 0) tests only for the
    // prefix.
    if (file->contentType != "image/png" || file->content.rfind(kPNGSignature, 0) != 0) return refuse("文件格式错误");
    // The proxy answers without a result code: only "flag" and the stored name.
    const std::string name = store.addUpload(file->content, state.now());
    if (name.empty()) return refuse("上传失败");
    return ServiceReply::json({{"flag", 1}, {"filename", name}});
}

} // namespace

// Every route lambda shares one AccountStore, which lives as long as any route holds it. The
// service and the state are captured by reference.
void registerAccountEndpoints(Service& service) {
    ServiceState& state = service.state();
    auto store = std::make_shared<AccountStore>(state, state.resourceDir());

    service.route("POST", "/mapi/user/userInfoOverview",
                  [&service, store](const ServiceRequest& r) { return overview(service, *store, r); });

    // The activity URL is baseURL plus the fixture's path, or "/m/act/invite.html" when the
    // fixture has none.
    service.route("POST", "/cms/act/appAct", [&service, store](const ServiceRequest& r) {
        // No activity running: an empty "data".
        if (!store->activityOn()) return okReply(r.path, nlohmann::json::object());
        nlohmann::json act = store->appAct();
        const std::string path = act.value("path", std::string("/m/act/invite.html"));
        return okReply(r.path, {{"url", service.baseURL() + path},
                                {"name", act.value("name", std::string())},
                                {"desc", act.value("desc", std::string())}});
    });

    // The checks run in order: empty, too long, contact too long, then invalid UTF-8. The feedback
    // is kept with the user id from authenticate(r, false), whatever code that returns.
    service.route("POST", "/cms/feedback/submit", [&state, store](const ServiceRequest& r) {
        const std::string content = r.param("content");
        if (content.empty()) return failReply(r.path, kBadInput, "请输入反馈内容");
        if (content.size() > kMaxFeedbackLength * 3) return failReply(r.path, kBadInput, "反馈内容过长");
        if (r.param("contactType").size() > kMaxContactBytes) return failReply(r.path, kBadInput, "联系方式过长");
        if (!fnd::text::isValidUtf8(content)) return failReply(r.path, kBadInput, "反馈内容无效");
        store->addFeedback({state.authenticate(r, false).userId, content, r.param("contactType")});
        return okReply(r.path);
    });

    service.route("POST", "/proxy/upfile/upload",
                  [&state, store](const ServiceRequest& r) { return upload(state, *store, r); });

    // Needs a session. An empty name is refused before the store is asked.
    service.route("POST", "/mapi/user/saveHeadPic", [&state, store](const ServiceRequest& r) {
        const Auth auth = state.authenticate(r);
        if (auth.code != 0) return failReply(r.path, auth.code, auth.message);
        const std::string name = r.param("filename");
        if (name.empty() || !store->setHeadPic(auth.userId, name)) return failReply(r.path, kBadInput, "图片不存在");
        return okReply(r.path);
    });

    // The saved pictures, for the image loader.
    service.routePrefix("GET", kHeadPicPath, [store](const ServiceRequest& r) {
        // Everything after the prefix is taken as the stored file name.
        auto content = store->uploadContent(r.path.substr(std::string(kHeadPicPath).size()));
        if (!content) return ServiceReply::text("not found", "text/plain", 404);
        return ServiceReply::text(*content, "image/png");
    });

    // Test hook: "on" 0 ends the activity, 1 runs it again.
    service.route("POST", "/__admin/activity", [store](const ServiceRequest& r) {
        const std::string on = r.param("on");
        if (on != "0" && on != "1") return ServiceReply::json({{"error", "on must be 0 or 1"}}, 400);
        store->setActivityOn(on == "1");
        return ServiceReply::json({{"ok", true}});
    });

    // Lists the kept feedback, oldest first.
    service.route("GET", "/__admin/feedback", [store](const ServiceRequest&) {
        auto list = nlohmann::json::array();
        for (const auto& f : store->feedback())
            list.push_back({{"userId", f.userId}, {"content", f.content}, {"contactType", f.contact}});
        return ServiceReply::json({{"feedback", list}});
    });
}

} // namespace svc
