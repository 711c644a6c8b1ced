#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/ExpiringMap.h"
#include "service/Ledger.h"
#include "service/ServiceRequest.h"
#include "service/StateStore.h"

namespace svc {

struct BankCard {
    std::string sname;        // bank name
    long channelid = 0;
    std::string channelno;
    std::string cardNo;       // full number
    std::string tailno;       // last four digits
    std::string paytype;
    int channelstatus = 1;
    std::string phone;        // reserved at the bank
};

struct User {
    std::string userId;       // the passport id
    std::string userName;
    std::string phone;
    std::string passwordMD5;  // lower-case hex, as the client sends it
    std::string tradePasswordMD5;
    std::string realName;     // empty when not certified
    std::string idNumber;
    std::vector<BankCard> bankCards;

    bool isCertified() const { return !realName.empty() && !idNumber.empty(); }
};

// One login: the long-lived login token, the access token and the purse values.
struct Session {
    std::string userId;
    std::string loginToken;
    std::string accessToken;
    std::string purse, purseId, purseSign, purseTimestamp;
    double loginExpires = 0, accessExpires = 0, purseExpires = 0;
    // The user's own phone was verified by SMS (template 207): it may be changed.
    bool phoneVerified = false;
    // Its place among the sessions, oldest first (its key in the store).
    long long position = 0;
};

// The outcome of checking a request's session.
struct Auth {
    int code = 0;  // 0, -401 no session, -402 access token expired, -403 purse expired
    std::string message;
    std::string userId;
};

// A test hook on one path.
struct PathHook {
    std::optional<int> envelopeCode;
    std::string message;
    std::optional<int> httpStatus;
    double delay = 0;
    bool hold = false;
    int remaining = -1;  // requests it still applies to; -1 until reset
};

// Everything the stand-in keeps: fixtures, sessions, codes, hooks and the
// request log. All members lock; endpoints hold lock() across several calls.
class ServiceState {
public:
    static constexpr double kLoginTokenLifetime = 30 * 24 * 3600.0;
    static constexpr double kAccessTokenLifetime = 2 * 3600.0;
    static constexpr double kPurseLifetime = 3600.0;
    // A user's logins at a time: a new one ends the oldest.
    static constexpr size_t kSessionsPerUser = 10;
    // Failed logins of a login ID count toward the captcha until this long
    // after the last one; at most kFailedLoginIDs names are kept (the
    // longest quiet go first), however many are tried.
    static constexpr double kLoginFailureLifetime = 3600.0;
    static constexpr size_t kFailedLoginIDs = 100000;
    // SMS codes sent (per phone and template), last codes per phone and form
    // tokens kept at most: anyone may ask for them, so a flood pushes out the
    // ones that expire first rather than growing the state.
    static constexpr size_t kSMSCodesKept = 10000;
    static constexpr size_t kFormTokensKept = 10000;
    static constexpr double kFormTokenLifetime = 600;

    explicit ServiceState(std::string resourceDir);
    ~ServiceState();

    // Keeps users, their cards and passwords, sessions, SMS codes, form tokens
    // and failed logins in DIR from now on: a saved state there replaces the
    // fixtures', else the fixtures' is saved. False with the reason when DIR
    // cannot be used.
    bool openStore(const std::string& dir, std::string& error);
    bool hasStore() const { return store_ != nullptr; }
    // Writes what changed since the last save in one transaction (nothing
    // without a store); false with the reason when it could not.
    bool saveChanges(std::string& error);

    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }
    const std::string& resourceDir() const { return resourceDir_; }
    double now() const;

    // Back to the fixtures: users, codes, sessions, hooks and the log.
    void reset();

    // Users: by user name or phone; pointers stay valid until reset(). A user
    // handed out may be changed by the caller: its rows are compared with their
    // last save at the next one (every user's after the whole list was handed out).
    User* findUser(const std::string& loginID);
    User* userById(const std::string& userId);
    std::deque<User>& users();
    const std::deque<User>& users() const { return users_; }
    // A new user with the next free id.
    User& addUser(User user);

    // Sessions. Pointers stay valid until the session ends (a reset, its
    // login's end, or kSessionsPerUser newer logins of its user).
    Session& createSession(const std::string& userId);
    Session* sessionByLoginToken(const std::string& userId, const std::string& loginToken);
    Session* sessionByAccessToken(const std::string& accessToken);
    // The user's sessions, oldest first.
    std::vector<const Session*> sessionsOf(const std::string& userId) const;
    size_t sessionCount() const;
    void renewAccessToken(Session& s);
    void renewPurse(Session& s);
    // Reads "accessToken" (header or param) and the purse ("PURSE" cookie or "purse" header).
    Auth authenticate(const ServiceRequest& request, bool checkPurse = true);
    // Test hooks: make a user's tokens expire now.
    void expireAccessTokens(const std::string& userId);
    void expirePurse(const std::string& userId);
    void expireLoginTokens(const std::string& userId);

    // SMS codes: the code every send gives, and the last one sent per phone
    // (kept as long as a code sent is good).
    std::string smsCode() const;
    void setSMSCode(const std::string& code);
    std::string recordSMSCode(const std::string& phone);
    std::string lastSMSCode(const std::string& phone) const;
    // Codes sent per phone and SMS template, each good for ten minutes and
    // spent by the form that uses it.
    static constexpr double kSMSCodeLifetime = 600;
    std::string recordSMSCode(const std::string& phone, long codeType);
    bool checkSMSCode(const std::string& phone, long codeType, const std::string& code) const;
    void spendSMSCode(const std::string& phone, long codeType);

    std::string captchaText() const;
    void setCaptchaText(const std::string& text);

    // The robo-advisor switch file ("/zoq/static/app/switches/..."): served
    // as its fixture until a test sets its "data" to a JSON text (true,
    // false, 0, ...) or to none, which leaves the key out. reset() goes back.
    struct SwitchData {
        bool overridden = false;
        std::optional<std::string> json;  // when overridden; none: no "data"
    };
    SwitchData roboSwitchData() const;
    void setRoboSwitchData(std::optional<std::string> json);

    // What the money pages changed (call under lock()).
    Ledger& ledger() { return ledger_; }
    const Ledger& ledger() const { return ledger_; }

    // Failed logins in a row per login ID (within kLoginFailureLifetime of the last).
    int loginFailures(const std::string& loginID) const;
    int recordLoginFailure(const std::string& loginID);
    void clearLoginFailures(const std::string& loginID);
    // Login IDs whose failures are kept now.
    size_t failedLoginIDs() const;

    // Single-use form tokens.
    std::pair<std::string, std::string> issueFormToken();
    bool consumeFormToken(const std::string& name, const std::string& token);

    // Hooks on a path (exact path, no query).
    void forceEnvelopeCode(const std::string& path, int code, int count = 1, const std::string& message = {});
    void forceHTTPStatus(const std::string& path, int status, int count = 1);
    void delayPath(const std::string& path, double seconds, int count = -1);
    // The hooks that apply to this request, counted down.
    // Holds requests of the path unanswered (after logging them) until the
    // test calls releasePath (or the service resets or stops), so a test sees
    // the state in between without racing the wall clock: every request of the
    // path while it is held (count -1), or only the next `count` requests.
    void holdPath(const std::string& path, int count = -1);
    // count -1: ends the path's hold and lets every request waiting now go on.
    // Otherwise lets `count` held requests go on, in arrival order; a release
    // before the request arrives lets it through when it comes.
    void releasePath(const std::string& path, int count = -1);
    // Requests of the path waiting in a hold now.
    size_t heldCount(const std::string& path) const;
    PathHook takeHook(const std::string& path);
    // Sleeps, waking early when the service stops.
    void waitDelay(double seconds);
    // Waits while the path is held (or `counted`, the request's own hold
    // hook) until a releasePath(path), a reset or the service's stop.
    void waitHeld(const std::string& path, bool counted);
    void interruptDelays();
    void allowDelays();

    // The log of received requests (admin requests excepted): the latest
    // kRequestLogCapacity, and fewer when they hold more than kRequestLogBytes.
    // Each keeps its head (target, then fields) cut to kLoggedHeadBytes, its
    // body and its parameters (together) to kLoggedBodyBytes, and its first
    // kLoggedFiles parts' names; their content (together, cut the same) only
    // while the log is not masked (tests that check what a client sent). So a
    // long run or a flood of big requests keeps the stand-in's memory small.
    static constexpr size_t kRequestLogCapacity = 1000;
    static constexpr size_t kRequestLogBytes = 16 * 1024 * 1024;
    static constexpr size_t kLoggedBodyBytes = 64 * 1024;
    static constexpr size_t kLoggedHeadBytes = 8 * 1024;
    static constexpr size_t kLoggedFiles = 16;
    static constexpr size_t kLoggedNameBytes = 256;
    void logRequest(const ServiceRequest& request);
    // What the log holds now, in bytes (its entries' texts and their records).
    size_t requestLogBytes() const;
    // What else the stand-in holds for its callers (feedback, ...), as its
    // holders report it: `delta` bytes more (or fewer) for `holder`.
    void noteHeldBytes(const std::string& holder, long long delta);
    // The log's bytes and every holder's, for tests that bound them.
    size_t heldBytes() const;
    // Whether the log keeps passwords, codes, tokens, card, ID and phone
    // numbers masked; tests that check what a client sent read them unmasked.
    void setMasksLog(bool masks);
    std::vector<ServiceRequest> requestLog(const std::string& path = {}) const;
    // The entries logged after `mark` that are still kept; `mark` moves to the
    // latest (0 starts from the oldest kept). Marks survive the log's rotation.
    std::vector<ServiceRequest> requestsSince(uint64_t& mark) const;
    void clearRequestLog();

    static std::string randomHex(size_t bytes);
    static std::string md5Hex(const std::string& text);

private:
    void loadFixtures();
    void restore(const StateStore::Tables& tables);
    // Every row of the state into changes_ (a store that held none).
    void writeEverything();
    // The rows of the users handed out since the last save that differ from it.
    void noteTouchedUsers();
    void noteUser(size_t position);
    void touchUser(const User& user);
    // Entries dropped from a table of expiring rows (their keys).
    template <class Key, class Value>
    void putExpiring(ExpiringMap<Key, Value>& map, const char* table, const Key& key, Value value, double expires);
    void addHook(const std::string& path, PathHook hook, int count);
    // The session's lookups and its row go with it, and so does its login's page session.
    using Sessions = std::map<long long, Session>;
    void endSession(Sessions::iterator it);
    // Whether `s` is one of the kept sessions (not a copy).
    bool isKept(const Session& s) const;
    void touch(const Session& s);
    // The rows of sessions changed (or handed out to change) since the last save.
    void noteTouchedSessions();
    Session* findByAccessToken(const std::string& accessToken) const;
    void forgetOldestLoginFailure();

    mutable std::recursive_mutex mutex_;
    std::string resourceDir_;
    std::deque<User> users_;
    // Positions in users_ of users handed out since the last save (or all of them).
    std::set<size_t> touchedUsers_;
    bool allUsersTouched_ = false;
    struct SavedUser {
        StateStore::Row row;
        std::vector<StateStore::Row> cards;
    };
    std::unordered_map<std::string, SavedUser> savedUsers_;  // by user id
    // The sessions by position, and the lookups that keep a request's cost
    // apart from how many there are. Saved row by row, as they change.
    Sessions sessions_;
    std::unordered_map<std::string, long long> sessionOfAccessToken_, sessionOfLoginToken_;
    std::unordered_map<std::string, std::deque<long long>> sessionsOfUser_;  // oldest first
    long long nextSessionPosition_ = 0;
    std::set<long long> touchedSessions_;
    std::map<long long, StateStore::Row> savedSessionRows_;
    std::string defaultSMSCode_ = "123456", defaultCaptcha_ = "8888";
    std::string smsCode_, captcha_;
    SwitchData roboSwitch_;
    ExpiringMap<std::string, std::string> lastSMS_{kSMSCodesKept};                  // phone -> code
    ExpiringMap<std::pair<std::string, long>, std::string> sentCodes_{kSMSCodesKept};  // (phone, template) -> code
    // Failed logins by login ID, with the IDs in the order of their last failure.
    struct FailedLogins {
        int count = 0;
        double expires = 0;
        std::list<const std::string*>::iterator place;
    };
    std::unordered_map<std::string, FailedLogins> failures_;
    std::list<const std::string*> failureOrder_;  // keys of failures_, the longest quiet first
    // Rows of every table but the books' to write at the next save.
    StateStore::Changes changes_;
    ExpiringMap<std::string, std::string> formTokens_{kFormTokensKept};  // token -> name
    std::map<std::string, std::vector<PathHook>> hooks_;
    std::deque<ServiceRequest> log_;
    size_t logBytes_ = 0;
    std::map<std::string, long long> heldBytes_;  // by holder
    static size_t loggedBytes(const ServiceRequest& entry);
    bool masksLog_ = false;
    uint64_t loggedCount_ = 0; // every request ever logged; the newest entry is number loggedCount_
    mutable std::mutex delayMutex_;
    std::map<std::string, int> held_;                // path -> requests waiting
    std::map<std::string, int> releases_;            // path -> releases not yet used
    std::set<std::string> heldPaths_;                // held until released
    std::map<std::string, uint64_t> releaseRounds_;  // path -> releases of everything waiting
    uint64_t resets_ = 0;
    std::condition_variable delayCV_;
    bool stopping_ = false;
    Ledger ledger_;
    std::unique_ptr<StateStore> store_;
};

} // namespace svc
