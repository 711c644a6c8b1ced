#pragma once

#include <map>
#include <optional>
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
struct PageSession {
    std::string userId;
    std::string loginToken;  // the login it belongs to
    double expires = 0;
};

// A page view's submit token: one purchase (or test) per page view, for the
// login that viewed it (any of its page sessions may send it).
struct SubmitToken {
    std::string loginToken;
    std::string form;     // "tpk", "fund", "recharge", "withdraw", "risk"
    std::string subject;  // product id or fund code
    double expires = 0;
    std::string orderNo;  // set once spent
};

// What the money pages change: quotas sold, asset figures moved, orders,
// risk levels, trade-password failures, page sessions and submit tokens.
// Figures are kept as changes to the fixtures, in cents. Used under the
// service state's lock.
class Ledger {
public:
    static constexpr double kPageSessionLifetime = 3600;
    static constexpr double kSubmitTokenLifetime = 1800;
    static constexpr int kTradePasswordTries = 3;

    void reset();

    // The remaining quota of a product once something was sold from it.
    std::optional<long long> soldQuota(const std::string& productId) const;
    void setQuota(const std::string& productId, long long cents);

    // The change of one of a user's asset figures ("total", "tpk_total"...).
    long long figureChange(const std::string& userId, const std::string& figure) const;
    void changeFigure(const std::string& userId, const std::string& figure, long long cents);

    const Order& addOrder(Order order);
    const Order* order(const std::string& orderNo) const;
    std::vector<const Order*> ordersOf(const std::string& userId, const std::string& kind = {}) const;
    // What the user holds of a product: its purchases.
    long long holding(const std::string& userId, const std::string& kind, const std::string& product) const;

    const RiskResult* risk(const std::string& userId) const;
    void setRisk(const std::string& userId, RiskResult result);

    // Wrong trade passwords in a row for a login.
    int tradeFailures(const std::string& loginToken) const;
    int recordTradeFailure(const std::string& loginToken);
    void clearTradeFailures(const std::string& loginToken);

    std::string openPageSession(const std::string& userId, const std::string& loginToken, double now);
    const PageSession* pageSession(const std::string& id, double now) const;

    std::string issueSubmitToken(const std::string& loginToken, const std::string& form, const std::string& subject,
                                 double now);
    SubmitToken* submitToken(const std::string& token);

    void rows(StateStore::Tables& tables) const;
    // Lays the saved changes over the fixtures'.
    void restore(const StateStore::Tables& tables);

private:
    void prune(double now);

    std::map<std::string, long long> quotas_;
    std::map<std::pair<std::string, std::string>, long long> figures_;
    std::map<std::string, Order> orders_;
    std::map<std::string, RiskResult> risks_;
    std::map<std::string, int> tradeFailures_;
    std::map<std::string, PageSession> pageSessions_;
    std::map<std::string, SubmitToken> submitTokens_;
    long long orderCount_ = 0;
};

} // namespace svc
