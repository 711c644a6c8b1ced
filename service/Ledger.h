#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "service/StateStore.h"

namespace svc {

// One money movement the H5 pages made: a purchase, a recharge or a withdrawal.
struct Order {
    std::string orderNo;
    std::string userId;
    std::string kind;         // "tpk", "fund", "recharge", "withdraw"
    std::string product;      // product id or fund code; empty for the wallet
    std::string productName;
    long long cents = 0;
    std::string cardTail;
    double time = 0;
};

struct RiskResult {
    int level = 0;
    std::string description;
    int score = 0;
};

// A page's own session: set as a cookie on a page load that carried the
// client's session fields, so the page's requests need no tokens of their own.
// One per login; it holds only while the fields it came from do.
struct PageSession {
    std::string userId;
    std::string loginToken;  // the login it belongs to
    std::string accessToken, purse;
    double expires = 0;
};

// Wrong trade passwords in a row of a user, and the lock they led to.
struct TradePasswordFailures {
    int failures = 0;
    double lockedUntil = 0;
};

// A trade password as every check of one sees it.
enum class TradePasswordCheck { Right, Wrong, Locked };

// A page view's submit token: one purchase (or test) per page view, for the
// login that viewed it (any of its page sessions may send it). The token
// carries these fields itself, signed with the stand-in's key over the login
// too, so a page view stores nothing; only a spent one is kept, until it
// expires, so a replay is told it was done.
struct SubmitToken {
    std::string form;     // "tpk", "fund", "recharge", "withdraw", "risk"
    std::string subject;  // product id or fund code
    double expires = 0;
    std::string orderNo;  // set once spent
};

// What the money pages change: quotas sold, asset figures moved, orders,
// risk levels, trade-password failures, page sessions and submit tokens.
// Figures are kept as changes to the fixtures, in cents. Every change is
// noted as the row it touched, so a save writes only those. Used under the
// service state's lock.
class Ledger {
public:
    static constexpr double kPageSessionLifetime = 3600;
    static constexpr double kSubmitTokenLifetime = 1800;
    static constexpr int kTradePasswordTries = 3;
    static constexpr double kTradePasswordLockSeconds = 3 * 3600;

    // A new key for submit tokens (noted for the next save).
    Ledger();
    // Empties the books (every row of their tables goes at the next save).
    void reset();

    // The remaining quota of a product once something was sold from it.
    std::optional<long long> soldQuota(const std::string& productId) const;
    void setQuota(const std::string& productId, long long cents);

    // The change of one of a user's asset figures ("total", "tpk_total"...).
    long long figureChange(const std::string& userId, const std::string& figure) const;
    void changeFigure(const std::string& userId, const std::string& figure, long long cents);

    const Order& addOrder(Order order);
    const Order* order(const std::string& orderNo) const;
    // Every order of the user's of a kind, newest first.
    std::vector<const Order*> ordersOf(const std::string& userId, const std::string& kind) const;
    bool hasOrders(const std::string& userId, const std::string& kind) const;
    // The user's orders of these kinds, newest first: at most `count`, from
    // the one after order `after` (empty: from the newest; one not the
    // user's: none). Costs what it gives, however many there are.
    std::vector<const Order*> latestOrders(const std::string& userId, const std::vector<std::string>& kinds,
                                           size_t count, const std::string& after = {}) const;
    // What the user's orders of a kind add up to per product, the product first bought first.
    struct Held {
        std::string product, name;
        long long cents = 0;
    };
    std::vector<Held> heldThroughOrders(const std::string& userId, const std::string& kind) const;

    const RiskResult* risk(const std::string& userId) const;
    void setRisk(const std::string& userId, RiskResult result);

    // One count of wrong trade passwords per user, shared by every check of
    // one (pages and account forms, any login): a right one clears it, the
    // limit locks every check until the lock's time passed or the password
    // was reset by SMS (clearTradeFailures). `md5`: what was sent, or none.
    TradePasswordCheck checkTradePassword(const std::string& userId, const std::string& storedMD5,
                                          const std::optional<std::string>& md5, double now);
    bool tradePasswordLocked(const std::string& userId, double now) const;
    // Wrong ones left before the lock.
    int tradePasswordTriesLeft(const std::string& userId) const;
    void clearTradeFailures(const std::string& userId);
    static std::string tradePasswordLockMessage();

    // The login's page session, opened or (while its fields hold) reused.
    std::string openPageSession(const std::string& userId, const std::string& loginToken,
                                const std::string& accessToken, const std::string& purse, double now);
    const PageSession* pageSession(const std::string& id, double now) const;
    // By value: the id may be held by an entry that closing erases.
    void closePageSession(std::string id);
    // Ends the page session of a login that ended.
    void closePageSessionOfLogin(const std::string& loginToken);

    std::string issueSubmitToken(const std::string& loginToken, const std::string& form, const std::string& subject,
                                 double now) const;
    // What a token issued to this login says (with its order once spent);
    // none for a token made up, altered or issued to another login.
    std::optional<SubmitToken> submitToken(const std::string& token, const std::string& loginToken) const;
    void spendSubmitToken(const std::string& token, double expires, const std::string& orderNo, double now);

    // The rows changed since the last call, and forgets them.
    StateStore::Changes takeChanges();
    // Lays the saved changes over the fixtures'.
    void restore(const StateStore::Tables& tables);

private:
    void prune(double now);
    void notePageSession(const std::string& id);
    void noteTradeFailures(const std::string& userId);
    // Files a new or restored order in the lookups below.
    void fileOrder(const Order& order);

    std::map<std::string, long long> quotas_;
    std::map<std::pair<std::string, std::string>, long long> figures_;
    std::map<std::string, Order> orders_;
    std::map<std::string, RiskResult> risks_;
    // (user, kind) -> its orders as (time, number), and what they hold per product.
    std::map<std::pair<std::string, std::string>, std::set<std::pair<double, std::string>>> ordersByUser_;
    std::map<std::pair<std::string, std::string>, std::vector<Held>> held_;
    std::map<std::string, TradePasswordFailures> tradeFailures_;
    std::map<std::string, PageSession> pageSessions_;
    std::map<std::string, std::string> pageSessionOfLogin_;  // login token -> id
    std::set<std::pair<double, std::string>> pageSessionExpiries_;  // (expiry, id), the first to end first
    std::string submitKey_;                                                   // raw bytes
    std::map<std::string, std::pair<std::string, double>> spentTokens_;      // signature -> (order, expiry)
    std::multimap<double, std::string> spentTokenExpiries_;
    long long orderCount_ = 0;
    StateStore::Changes changes_;
};

} // namespace svc
