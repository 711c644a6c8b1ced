/*
 * Keeps the service's state in memory: users read from fixture JSON, sessions keyed by a rising
 * position with lookups by access token, login token and user, SMS codes and form tokens in
 * expiring maps, login failures in last-failure order, per-path test hooks and a bounded request
 * log. Nearly every method takes the recursive lock from lock(), so calls may nest and endpoints
 * may hold it across several calls. Holds and delays wait on a separate delayMutex_ and condition
 * variable, so a waiting request never blocks the main lock. Users and sessions handed out are
 * marked touched, and rows of other tables are written to or erased from changes_ for the next
 * save.
 */
#include "service/ServiceState.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "platform/device/Crypto.h"
#include "platform/foundation/Clock.h"
#include "service/LogMask.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

// A field as text: missing or null gives empty, a string its value, and any other JSON its dump,
// so a numeric "userId" of 42 reads as "42".
std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

// reset() runs here, so the fixtures are loaded and the current SMS code and captcha are set
// before any request.
ServiceState::ServiceState(std::string resourceDir) : resourceDir_(std::move(resourceDir)) { reset(); }

double ServiceState::now() const { return fnd::Clock::shared().now(); }

std::string ServiceState::randomHex(size_t bytes) { return dev::crypto::hexEncode(dev::crypto::randomBytes(bytes)); }

std::string ServiceState::md5Hex(const std::string& textIn) { return dev::crypto::md5Hex(textIn); }

// Everything is cleared before the fixtures are read again, so users_ holds only the fixtures'
// users afterwards.
void ServiceState::reset() {
    auto l = lock();
    users_.clear();
    sessions_.clear();
    sessionOfAccessToken_.clear();
    sessionOfLoginToken_.clear();
    sessionsOfUser_.clear();
    touchedSessions_.clear();
    savedSessionRows_.clear();
    lastSMS_.clear();
    sentCodes_.clear();
    failures_.clear();
    failureOrder_.clear();
    formTokens_.clear();
    // The fixtures' users are written anew, with nothing else.
    savedUsers_.clear();
    touchedUsers_.clear();
    // With savedUsers_ empty and every user marked, the next save compares, and so writes, every
    // fixture user.
    allUsersTouched_ = true;
    for (const char* table : {"users", "bank_cards", "sessions", "sms_codes", "last_sms_codes", "form_tokens",
                              "login_failures"})
        changes_.clear(table);
    ledger_.reset();
    hooks_.clear();
    log_.clear();
    logBytes_ = 0;
    {
        // resets_ changes under the mutex that waitHeld waits on, so every held request, counted
        // or not, sees its predicate turn true and goes on. Clearing releases_ keeps old releases
        // from letting later requests through.
        std::lock_guard d(delayMutex_);
        releases_.clear();
        heldPaths_.clear();
        ++resets_;
    }
    delayCV_.notify_all();
    try {
        loadFixtures();
    } catch (const std::exception&) {
        // A fixture of the wrong shape leaves what loaded before it.
    }
    // Set after loadFixtures, so values from codes.json apply, and whatever a test set with
    // setSMSCode or setCaptchaText is dropped.
    smsCode_ = defaultSMSCode_;
    captcha_ = defaultCaptcha_;
    roboSwitch_ = {};
}

// codes.json may replace the default SMS code and captcha, but only with non-empty values.
// users.json must be an object with a "users" array, else no user is loaded. Entries that are not
// objects are skipped. Passwords are kept only as MD5 hex, and an empty trade password leaves
// tradePasswordMD5 empty.
void ServiceState::loadFixtures() {
    auto codes = readFixtureFile(resourceDir_ + "/codes.json");
    if (codes.is_object()) {
        if (auto s = text(codes, "smsCode"); !s.empty()) defaultSMSCode_ = s;
        if (auto s = text(codes, "captchaText"); !s.empty()) defaultCaptcha_ = s;
    }
    auto fixture = readFixtureFile(resourceDir_ + "/users.json");
    if (!fixture.is_object() || !fixture.contains("users") || !fixture["users"].is_array()) return;
    for (const auto& u : fixture["users"]) {
        if (!u.is_object()) continue;
        User user;
        user.userId = text(u, "userId");
        user.userName = text(u, "userName");
        user.phone = text(u, "phone");
        user.passwordMD5 = md5Hex(text(u, "password"));
        if (auto trade = text(u, "tradePassword"); !trade.empty()) user.tradePasswordMD5 = md5Hex(trade);
        user.realName = text(u, "realName");
        user.idNumber = text(u, "idNumber");
        if (u.contains("bankCards") && u["bankCards"].is_array()) {
            for (const auto& c : u["bankCards"]) {
                BankCard card;
                card.sname = text(c, "sname");
                // value() throws when "channelid" is there but not a number; reset() catches it,
                // so the user being built is lost and users pushed before it stay.
                card.channelid = c.value("channelid", 0L);
                card.channelno = text(c, "channelno");
                card.cardNo = text(c, "cardNo");
                // The tail is the last four characters: "6222020200001234" gives "1234"; a shorter
                // number is kept whole.
                card.tailno = card.cardNo.size() >= 4 ? card.cardNo.substr(card.cardNo.size() - 4) : card.cardNo;
                card.paytype = text(c, "paytype");
                card.channelstatus = c.value("channelstatus", 1);
                card.phone = text(c, "phone");
                user.bankCards.push_back(std::move(card));
            }
        }
        users_.push_back(std::move(user));
    }
}

// The first user whose name, or non-empty phone, equals loginID wins; an empty loginID never
// matches. Its index goes into touchedUsers_ because the caller may change the user through the
// pointer, and deque push_back keeps such pointers valid.
User* ServiceState::findUser(const std::string& loginID) {
    auto l = lock();
    if (loginID.empty()) return nullptr;
    for (size_t i = 0; i < users_.size(); ++i)
        if (users_[i].userName == loginID || (!users_[i].phone.empty() && users_[i].phone == loginID)) {
            touchedUsers_.insert(i);
            return &users_[i];
        }
    return nullptr;
}

// No empty check here: an empty userId matches the first user whose id is empty.
User* ServiceState::userById(const std::string& userId) {
    auto l = lock();
    for (size_t i = 0; i < users_.size(); ++i)
        if (users_[i].userId == userId) {
            touchedUsers_.insert(i);
            return &users_[i];
        }
    return nullptr;
}

// The caller may change any user through the reference, so every user is compared at the next
// save.
std::deque<User>& ServiceState::users() {
    auto l = lock();
    allUsersTouched_ = true;
    return users_;
}

// The new id is one past the largest numeric id, at least 20160001: with ids "20160001",
// "20160005" and "abc" it is "20160006"; with no users it is "20160001".
User& ServiceState::addUser(User user) {
    auto l = lock();
    long long next = 20160001;
    for (const auto& u : users_) {
        try {
            next = std::max(next, std::stoll(u.userId) + 1);
        } catch (const std::exception&) {
            // Ids that are not numbers take no part.
        }
    }
    user.userId = std::to_string(next);
    users_.push_back(std::move(user));
    touchedUsers_.insert(users_.size() - 1);
    return users_.back();
}

// Expired logins are ended from the lowest position up, and the loop stops at the first live one.
// So a session expired early through expireLoginTokens stays until every older one has ended.
Session& ServiceState::createSession(const std::string& userId) {
    auto l = lock();
    // Logins that ended go as new ones come (the oldest first), and a user
    // keeps only the latest few: what they leave stays bounded.
    const double t = now();
    while (!sessions_.empty() && sessions_.begin()->second.loginExpires <= t) endSession(sessions_.begin());
    // The user's oldest sessions are ended until fewer than kSessionsPerUser remain. Positions
    // whose session is already gone are simply dropped from the deque.
    for (auto& mine = sessionsOfUser_[userId]; mine.size() >= kSessionsPerUser;) {
        auto oldest = sessions_.find(mine.front());
        if (oldest == sessions_.end()) mine.pop_front();
        else endSession(oldest);
    }
    const long long position = nextSessionPosition_++;
    // std::map never moves its nodes, so the reference returned stays valid until endSession
    // erases it.
    Session& s = sessions_[position];
    s.userId = userId;
    s.position = position;
    s.loginToken = randomHex(16);
    s.loginExpires = t + kLoginTokenLifetime;
    sessionOfLoginToken_[s.loginToken] = position;
    sessionsOfUser_[userId].push_back(position);
    // The session is already in sessions_, so isKept holds and the new access token is registered
    // in the lookup.
    renewAccessToken(s);
    renewPurse(s);
    return s;
}

// The lookups, the user's list, the ledger's page session, pending row changes, touched marks and
// the saved row all go before the map entry, because `s` refers into that entry.
void ServiceState::endSession(Sessions::iterator it) {
    if (it == sessions_.end()) return;
    const Session& s = it->second;
    sessionOfAccessToken_.erase(s.accessToken);
    sessionOfLoginToken_.erase(s.loginToken);
    auto& mine = sessionsOfUser_[s.userId];
    mine.erase(std::find(mine.begin(), mine.end(), it->first));
    ledger_.closePageSessionOfLogin(s.loginToken);
    changes_.erase("sessions", {it->first});
    touchedSessions_.erase(it->first);
    savedSessionRows_.erase(it->first);
    sessions_.erase(it);
}

// Compares addresses, so a copy of a kept session with the same position does not count.
bool ServiceState::isKept(const Session& s) const {
    auto it = sessions_.find(s.position);
    return it != sessions_.end() && &it->second == &s;
}

void ServiceState::touch(const Session& s) {
    if (isKept(s)) touchedSessions_.insert(s.position);
}

// Neither locks nor checks expiry; callers hold the lock and compare the expiry times themselves.
// The const_cast lets both const and non-const callers get a mutable pointer.
Session* ServiceState::findByAccessToken(const std::string& accessToken) const {
    auto it = sessionOfAccessToken_.find(accessToken);
    if (it == sessionOfAccessToken_.end()) return nullptr;
    auto s = sessions_.find(it->second);
    return s == sessions_.end() ? nullptr : const_cast<Session*>(&s->second);
}

// Null for an unknown token, a token of another user or an ended login; access and purse expiry
// are not checked here.
Session* ServiceState::sessionByLoginToken(const std::string& userId, const std::string& loginToken) {
    auto l = lock();
    auto it = sessionOfLoginToken_.find(loginToken);
    if (it == sessionOfLoginToken_.end()) return nullptr;
    Session& s = sessions_.at(it->second);
    if (s.userId != userId || s.loginExpires <= now()) return nullptr;
    touch(s);  // the caller may change it
    return &s;
}

Session* ServiceState::sessionByAccessToken(const std::string& accessToken) {
    auto l = lock();
    Session* s = findByAccessToken(accessToken);
    if (s) touch(*s);  // the caller may change it
    return s;
}

// Oldest first, since positions are pushed in creation order.
std::vector<const Session*> ServiceState::sessionsOf(const std::string& userId) const {
    auto l = lock();
    std::vector<const Session*> out;
    auto mine = sessionsOfUser_.find(userId);
    if (mine != sessionsOfUser_.end())
        for (long long position : mine->second) out.push_back(&sessions_.at(position));
    return out;
}

size_t ServiceState::sessionCount() const {
    auto l = lock();
    return sessions_.size();
}

// The old token is unregistered first, so it stops authenticating at once. For a copy, only the
// copy's fields change and no lookup or touched mark is made.
void ServiceState::renewAccessToken(Session& s) {
    auto l = lock();
    const bool kept = isKept(s);
    if (kept) sessionOfAccessToken_.erase(s.accessToken);
    s.accessToken = randomHex(16);
    s.accessExpires = now() + kAccessTokenLifetime;
    if (kept) {
        sessionOfAccessToken_[s.accessToken] = s.position;
        touch(s);
    }
}

// The sign is the MD5 hex of purse, purseId and the timestamp in milliseconds concatenated; now()
// = 1.5 gives the timestamp "1500".
void ServiceState::renewPurse(Session& s) {
    auto l = lock();
    s.purse = randomHex(12);
    s.purseId = s.userId;
    s.purseTimestamp = std::to_string(static_cast<long long>(now() * 1000));
    s.purseSign = md5Hex(s.purse + s.purseId + s.purseTimestamp);
    s.purseExpires = now() + kPurseLifetime;
    touch(s);
}

// The token is read from the header first, then from the params. -401 means no token; -402 an
// unknown token, or an expired access or login; -403 a purse that is missing, different or
// expired, read from the PURSE cookie first, then the header. On success the code is 0 with the
// user id.
Auth ServiceState::authenticate(const ServiceRequest& request, bool checkPurse) {
    auto l = lock();
    std::string access = request.header("accessToken");
    if (access.empty()) access = request.param("accessToken");
    if (access.empty()) return {-401, "请先登录", {}};
    const Session* s = findByAccessToken(access);
    if (!s || s->accessExpires <= now() || s->loginExpires <= now()) return {-402, "登录已过期", {}};
    if (checkPurse) {
        std::string purse = request.cookie("PURSE");
        if (purse.empty()) purse = request.header("purse");
        if (purse.empty() || purse != s->purse || s->purseExpires <= now()) return {-403, "会话已过期", {}};
    }
    return {0, {}, s->userId};
}

// Expiry becomes now, and since every check uses <=, the tokens fail at once. An unknown userId
// only adds an empty list.
void ServiceState::expireAccessTokens(const std::string& userId) {
    auto l = lock();
    for (long long position : sessionsOfUser_[userId]) {
        Session& s = sessions_.at(position);
        s.accessExpires = now();
        touch(s);
    }
}

void ServiceState::expirePurse(const std::string& userId) {
    auto l = lock();
    for (long long position : sessionsOfUser_[userId]) {
        Session& s = sessions_.at(position);
        s.purseExpires = now();
        touch(s);
    }
}

void ServiceState::expireLoginTokens(const std::string& userId) {
    auto l = lock();
    for (long long position : sessionsOfUser_[userId]) {
        Session& s = sessions_.at(position);
        // Ends the login in every respect, but the session stays kept until createSession or a
        // reset removes it.
        s.loginExpires = s.accessExpires = s.purseExpires = now();
        touch(s);
    }
}

std::string ServiceState::smsCode() const {
    auto l = lock();
    return smsCode_;
}

void ServiceState::setSMSCode(const std::string& code) {
    auto l = lock();
    smsCode_ = code;
}

// Every send gives the same current code; it is remembered as the phone's last one for
// kSMSCodeLifetime.
std::string ServiceState::recordSMSCode(const std::string& phone) {
    auto l = lock();
    putExpiring(lastSMS_, "last_sms_codes", phone, smsCode_, now() + kSMSCodeLifetime);
    return smsCode_;
}

// An expired entry reads as empty even while it is still kept.
std::string ServiceState::lastSMSCode(const std::string& phone) const {
    auto l = lock();
    const auto* last = lastSMS_.find(phone);
    return last && last->expires > now() ? last->value : std::string();
}

// Calls the other overload (the mutex is recursive), so the phone's last code is updated too, then
// records the code under (phone, template).
std::string ServiceState::recordSMSCode(const std::string& phone, long codeType) {
    auto l = lock();
    const std::string code = recordSMSCode(phone);
    putExpiring(sentCodes_, "sms_codes", std::pair(phone, codeType), code, now() + kSMSCodeLifetime);
    return code;
}

// An empty code is never accepted. A check does not spend the code; spendSMSCode does, so a form
// that fails for another reason leaves it good.
bool ServiceState::checkSMSCode(const std::string& phone, long codeType, const std::string& code) const {
    auto l = lock();
    const auto* sent = sentCodes_.find({phone, codeType});
    return sent && !code.empty() && sent->value == code && sent->expires > now();
}

// changes_ is touched only when a code was actually removed.
void ServiceState::spendSMSCode(const std::string& phone, long codeType) {
    auto l = lock();
    if (sentCodes_.erase({phone, codeType})) changes_.erase("sms_codes", {phone, codeType});
}

ServiceState::SwitchData ServiceState::roboSwitchData() const {
    auto l = lock();
    return roboSwitch_;
}

// Marks the data overridden; std::nullopt means the "data" key is left out, not that the fixture
// is used.
void ServiceState::setRoboSwitchData(std::optional<std::string> json) {
    auto l = lock();
    roboSwitch_ = {true, std::move(json)};
}

std::string ServiceState::captchaText() const {
    auto l = lock();
    return captcha_;
}

void ServiceState::setCaptchaText(const std::string& value) {
    auto l = lock();
    captcha_ = value;
}

// A failure count past its expiry reads as 0, though its entry may still be kept.
int ServiceState::loginFailures(const std::string& loginID) const {
    auto l = lock();
    auto it = failures_.find(loginID);
    return it == failures_.end() || it->second.expires <= now() ? 0 : it->second.count;
}

// Every failure sets its expiry to now plus the same lifetime, so failureOrder_ is also expiry
// order and pruning stops at the first live ID. An ID seen again moves to the back, and its count
// restarts after expiry: three failures, then two quiet hours, give 1. The cap then drops the
// longest quiet IDs.
int ServiceState::recordLoginFailure(const std::string& loginID) {
    auto l = lock();
    const double t = now();
    // Names go once their failures no longer count (the longest quiet are first).
    while (!failureOrder_.empty() && failures_.at(*failureOrder_.front()).expires <= t) forgetOldestLoginFailure();
    auto [it, added] = failures_.try_emplace(loginID);
    FailedLogins& f = it->second;
    if (added) {
        // Points at the map's own key; unordered_map nodes do not move on rehash, so the pointer
        // stays valid until the entry is erased.
        f.place = failureOrder_.insert(failureOrder_.end(), &it->first);
    } else {
        failureOrder_.splice(failureOrder_.end(), failureOrder_, f.place);
        if (f.expires <= t) f.count = 0;
    }
    ++f.count;
    f.expires = t + kLoginFailureLifetime;
    const int count = f.count;
    changes_.write("login_failures", {loginID, static_cast<long long>(count), f.expires});
    while (failures_.size() > kFailedLoginIDs) forgetOldestLoginFailure();
    return count;
}

// The key is copied first because the list holds a pointer into the entry erased next. The list
// must not be empty.
void ServiceState::forgetOldestLoginFailure() {
    const std::string loginID = *failureOrder_.front();
    failureOrder_.pop_front();
    failures_.erase(loginID);
    changes_.erase("login_failures", {loginID});
}

// The stored list iterator removes the ID from the order in constant time.
void ServiceState::clearLoginFailures(const std::string& loginID) {
    auto l = lock();
    auto it = failures_.find(loginID);
    if (it == failures_.end()) return;
    failureOrder_.erase(it->second.place);
    failures_.erase(it);
    changes_.erase("login_failures", {loginID});
}

size_t ServiceState::failedLoginIDs() const {
    auto l = lock();
    return failures_.size();
}

// The name is fixed; the token is 16 random bytes as 32 hex characters, stored as token -> name.
std::pair<std::string, std::string> ServiceState::issueFormToken() {
    auto l = lock();
    std::string name = "wqzToken";
    std::string token = randomHex(16);
    putExpiring(formTokens_, "form_tokens", token, name, now() + kFormTokenLifetime);
    return {name, token};
}

// The token is erased even when the name is wrong or it has expired, so it cannot be tried again.
bool ServiceState::consumeFormToken(const std::string& name, const std::string& token) {
    auto l = lock();
    const auto* issued = formTokens_.find(token);
    if (!issued) return false;
    const bool ok = issued->value == name && issued->expires > now();
    formTokens_.erase(token);  // single use, right or wrong
    changes_.erase("form_tokens", {token});
    return ok;
}

// A negative count never runs out, because takeHook counts down only positive ones.
void ServiceState::addHook(const std::string& path, PathHook hook, int count) {
    auto l = lock();
    hook.remaining = count;
    hooks_[path].push_back(std::move(hook));
}

void ServiceState::forceEnvelopeCode(const std::string& path, int code, int count, const std::string& message) {
    PathHook h;
    h.envelopeCode = code;
    h.message = message;
    addHook(path, std::move(h), count);
}

void ServiceState::forceHTTPStatus(const std::string& path, int status, int count) {
    PathHook h;
    h.httpStatus = status;
    addHook(path, std::move(h), count);
}

// A delay lasts for every request by default, unlike the forced code and status, which last for
// one.
void ServiceState::delayPath(const std::string& path, double seconds, int count) {
    PathHook h;
    h.delay = seconds;
    addHook(path, std::move(h), count);
}

// A negative count marks the path held, which waitHeld checks even without a hook; otherwise the
// next `count` requests get a hold hook.
void ServiceState::holdPath(const std::string& path, int count) {
    if (count < 0) {
        std::lock_guard l(delayMutex_);
        heldPaths_.insert(path);
        return;
    }
    PathHook h;
    h.hold = true;
    addHook(path, std::move(h), count);
}

// A full release bumps the path's round, which wakes every request waiting now. A counted release
// is banked in releases_, so it also covers requests that have not arrived yet. Waiters are
// notified after the mutex is released.
void ServiceState::releasePath(const std::string& path, int count) {
    {
        std::lock_guard l(delayMutex_);
        if (count < 0) {
            heldPaths_.erase(path);
            ++releaseRounds_[path];
        } else {
            releases_[path] += count;
        }
    }
    delayCV_.notify_all();
}

size_t ServiceState::heldCount(const std::string& path) const {
    std::lock_guard l(delayMutex_);
    auto it = held_.find(path);
    return it == held_.end() ? 0 : static_cast<size_t>(it->second);
}

// Returns at once unless the request has its own hold or the path is held. The round and reset
// count taken on entry let a full release or a reset wake only the requests waiting then. A banked
// release is taken only when no round or reset came meanwhile: with two releases and three
// waiting, two go on and one keeps waiting.
void ServiceState::waitHeld(const std::string& path, bool counted) {
    std::unique_lock l(delayMutex_);
    if (!counted && !heldPaths_.count(path)) return;
    ++held_[path];
    const uint64_t round = releaseRounds_[path];
    const uint64_t resets = resets_;
    delayCV_.wait(l, [&] {
        return stopping_ || resets_ != resets || releaseRounds_[path] != round || releases_[path] > 0;
    });
    if (releaseRounds_[path] == round && resets_ == resets && releases_[path] > 0) --releases_[path];
    --held_[path];
}

// Hooks are scanned oldest first, and each kind is taken once. Because the test is an else-if
// chain, a hook with several kinds set counts only as its first. Only the hooks used count down,
// so forceHTTPStatus 500 and then 503, each for once, give 500 to the first request and 503 to the
// next.
PathHook ServiceState::takeHook(const std::string& path) {
    auto l = lock();
    PathHook merged;
    auto it = hooks_.find(path);
    if (it == hooks_.end()) return merged;
    auto& list = it->second;
    bool haveCode = false, haveStatus = false;
    // The oldest hook of each kind applies; each one counts down on its own.
    for (auto& h : list) {
        bool used = false;
        if (h.envelopeCode && !haveCode) {
            merged.envelopeCode = h.envelopeCode;
            merged.message = h.message;
            haveCode = used = true;
        } else if (h.httpStatus && !haveStatus) {
            merged.httpStatus = h.httpStatus;
            haveStatus = used = true;
        } else if (h.delay > 0 && merged.delay == 0) {
            merged.delay = h.delay;
            used = true;
        } else if (h.hold && !merged.hold) {
            merged.hold = used = true;
        }
        if (used && h.remaining > 0) --h.remaining;
    }
    // Used-up hooks go, and the path's entry goes with the last of them.
    list.erase(std::remove_if(list.begin(), list.end(), [](const PathHook& h) { return h.remaining == 0; }), list.end());
    if (list.empty()) hooks_.erase(it);
    return merged;
}

// Returns after `seconds`, or as soon as interruptDelays sets stopping_; it returns at once while
// stopping_ is already set.
void ServiceState::waitDelay(double seconds) {
    std::unique_lock l(delayMutex_);
    delayCV_.wait_for(l, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

// stopping_ stays set until allowDelays, so every later delay or hold returns at once.
void ServiceState::interruptDelays() {
    {
        std::lock_guard l(delayMutex_);
        stopping_ = true;
    }
    delayCV_.notify_all();
}

void ServiceState::allowDelays() {
    std::lock_guard l(delayMutex_);
    stopping_ = false;
}

namespace {

// Pairs in order while `budget` lasts, the last kept one cut.
ServiceRequest::Pairs cutPairs(const ServiceRequest::Pairs& pairs, size_t budget) {
    // Names and values share the budget in order: with (abc, 12345), (x, y) and 6 bytes, "abc" and
    // "123" are kept and the loop ends.
    ServiceRequest::Pairs out;
    for (const auto& [name, value] : pairs) {
        if (budget == 0) break;
        std::string n = name.substr(0, budget);
        budget -= n.size();
        std::string v = value.substr(0, budget);
        budget -= v.size();
        out.emplace_back(std::move(n), std::move(v));
    }
    return out;
}

size_t bytesOf(const ServiceRequest::Pairs& pairs) {
    size_t n = 0;
    for (const auto& [name, value] : pairs) n += name.size() + value.size();
    return n;
}

} // namespace

// An estimate: a record's size plus its texts, with each file's record counted as well. Adding and
// removing an entry use the same function on the same unchanged entry, so logBytes_ stays in step.
size_t ServiceState::loggedBytes(const ServiceRequest& entry) {
    size_t n = sizeof(ServiceRequest) + entry.method.size() + entry.path.size() + entry.query.size() +
               entry.body.size() + entry.remoteAddress.size() + bytesOf(entry.headers) + bytesOf(entry.params);
    for (const auto& f : entry.files)
        n += sizeof(UploadedFile) + f.name.size() + f.fileName.size() + f.contentType.size() + f.content.size();
    return n;
}

// The trimmed copy is built before the lock, so cutting big bodies does not hold up other
// requests. The params get a budget of their own the size of the body's, and names and the method
// are cut to kLoggedNameBytes.
void ServiceState::logRequest(const ServiceRequest& request) {
    ServiceRequest entry;
    entry.method = request.method.substr(0, kLoggedNameBytes);
    entry.path = request.path.substr(0, kLoggedHeadBytes);
    entry.query = request.query.substr(0, kLoggedHeadBytes);
    entry.headers = cutPairs(request.headers, kLoggedHeadBytes);
    entry.remoteAddress = request.remoteAddress;
    entry.time = request.time;
    entry.body = request.body.substr(0, kLoggedBodyBytes);
    // Parameters come from the body too: they share one budget.
    entry.params = cutPairs(request.params, kLoggedBodyBytes);
    // The parts' names; their content (one budget for all) only where the log
    // keeps what clients sent, for tests that check it.
    size_t budget = masksLog_ ? 0 : kLoggedBodyBytes;
    // Only the first kLoggedFiles parts are kept. Their content draws on one shared budget: two 40
    // KiB parts keep 40 KiB and 24 KiB.
    for (size_t i = 0; i < request.files.size() && i < kLoggedFiles; ++i) {
        const UploadedFile& f = request.files[i];
        std::string content = f.content.substr(0, budget);
        budget -= content.size();
        entry.files.push_back({f.name.substr(0, kLoggedNameBytes), f.fileName.substr(0, kLoggedNameBytes),
                               f.contentType.substr(0, kLoggedNameBytes), std::move(content)});
    }
    auto l = lock();
    log_.push_back(masksLog_ ? maskedForLog(entry) : std::move(entry));
    logBytes_ += loggedBytes(log_.back());
    ++loggedCount_;
    // Old entries go while the log is over either limit, but the newest always stays, even when it
    // alone is larger than kRequestLogBytes.
    while (log_.size() > kRequestLogCapacity || (log_.size() > 1 && logBytes_ > kRequestLogBytes)) {
        logBytes_ -= loggedBytes(log_.front());
        log_.pop_front();
    }
}

size_t ServiceState::requestLogBytes() const {
    auto l = lock();
    return logBytes_;
}

// `delta` may be negative when a holder frees bytes.
void ServiceState::noteHeldBytes(const std::string& holder, long long delta) {
    auto l = lock();
    heldBytes_[holder] += delta;
}

// The sum is signed and clamped at zero before conversion, so over-reported frees cannot wrap the
// result.
size_t ServiceState::heldBytes() const {
    auto l = lock();
    long long held = static_cast<long long>(logBytes_);
    for (const auto& [holder, bytes] : heldBytes_) held += bytes;
    return static_cast<size_t>(std::max(held, 0LL));
}

void ServiceState::setMasksLog(bool masks) {
    auto l = lock();
    masksLog_ = masks;
}

// Copies of the entries; an empty path gives all of them.
std::vector<ServiceRequest> ServiceState::requestLog(const std::string& path) const {
    auto l = lock();
    std::vector<ServiceRequest> out;
    for (const auto& r : log_)
        if (path.empty() || r.path == path) out.push_back(r);
    return out;
}

// loggedCount_ is never reset, so a mark stays meaningful across eviction and clearing. Only the
// kept entries can be returned: with 1500 logged and 1000 kept, mark 200 gives all 1000 and mark
// 1400 the last 100. A mark beyond the count starts again from the oldest kept.
std::vector<ServiceRequest> ServiceState::requestsSince(uint64_t& mark) const {
    auto l = lock();
    if (mark > loggedCount_) mark = 0;
    const uint64_t newer = std::min<uint64_t>(loggedCount_ - mark, log_.size());
    mark = loggedCount_;
    return {log_.end() - static_cast<std::ptrdiff_t>(newer), log_.end()};
}

// loggedCount_ is left as it is, so marks taken before still select only requests logged
// afterwards.
void ServiceState::clearRequestLog() {
    auto l = lock();
    log_.clear();
    logBytes_ = 0;
}

} // namespace svc
