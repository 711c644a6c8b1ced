#include "service/Ledger.h"

#include <algorithm>
#include <cstdio>

#include "service/ServiceState.h"

namespace svc {

namespace {

using Row = StateStore::Row;
using Table = StateStore::Table;

void put(StateStore::Tables& tables, const char* name, Row row) {
    for (const auto& spec : StateStore::schema())
        if (std::string(spec.name) == name) tables[name][StateStore::keyOf(spec, row)] = std::move(row);
}

const Table& tableOf(const StateStore::Tables& tables, const char* name) {
    static const Table kEmpty;
    auto it = tables.find(name);
    return it == tables.end() ? kEmpty : it->second;
}

} // namespace

void Ledger::reset() { *this = Ledger(); }

std::optional<long long> Ledger::soldQuota(const std::string& productId) const {
    auto it = quotas_.find(productId);
    if (it == quotas_.end()) return std::nullopt;
    return it->second;
}

void Ledger::setQuota(const std::string& productId, long long cents) { quotas_[productId] = cents; }

long long Ledger::figureChange(const std::string& userId, const std::string& figure) const {
    auto it = figures_.find({userId, figure});
    return it == figures_.end() ? 0 : it->second;
}

void Ledger::changeFigure(const std::string& userId, const std::string& figure, long long cents) {
    figures_[{userId, figure}] += cents;
}

const Order& Ledger::addOrder(Order order) {
    char number[40];
    std::snprintf(number, sizeof number, "HL%08lld", ++orderCount_);
    // A random tail: numbers of an earlier run's folder never repeat.
    order.orderNo = number + ServiceState::randomHex(4);
    const std::string key = order.orderNo;
    return orders_[key] = std::move(order);
}

const Order* Ledger::order(const std::string& orderNo) const {
    auto it = orders_.find(orderNo);
    return it == orders_.end() ? nullptr : &it->second;
}

std::vector<const Order*> Ledger::ordersOf(const std::string& userId, const std::string& kind) const {
    std::vector<const Order*> out;
    for (const auto& [no, o] : orders_)
        if (o.userId == userId && (kind.empty() || o.kind == kind)) out.push_back(&o);
    // Newest first.
    std::stable_sort(out.begin(), out.end(), [](const Order* a, const Order* b) { return a->time > b->time; });
    return out;
}

long long Ledger::holding(const std::string& userId, const std::string& kind, const std::string& product) const {
    long long sum = 0;
    for (const auto& [no, o] : orders_)
        if (o.userId == userId && o.kind == kind && o.product == product) sum += o.cents;
    return sum;
}

const RiskResult* Ledger::risk(const std::string& userId) const {
    auto it = risks_.find(userId);
    return it == risks_.end() ? nullptr : &it->second;
}

void Ledger::setRisk(const std::string& userId, RiskResult result) { risks_[userId] = std::move(result); }

int Ledger::tradeFailures(const std::string& loginToken) const {
    auto it = tradeFailures_.find(loginToken);
    return it == tradeFailures_.end() ? 0 : it->second;
}

int Ledger::recordTradeFailure(const std::string& loginToken) { return ++tradeFailures_[loginToken]; }

void Ledger::clearTradeFailures(const std::string& loginToken) { tradeFailures_.erase(loginToken); }

std::string Ledger::openPageSession(const std::string& userId, const std::string& loginToken, double now) {
    prune(now);
    std::string id = ServiceState::randomHex(16);
    pageSessions_[id] = {userId, loginToken, now + kPageSessionLifetime};
    return id;
}

const PageSession* Ledger::pageSession(const std::string& id, double now) const {
    auto it = pageSessions_.find(id);
    return it == pageSessions_.end() || it->second.expires <= now ? nullptr : &it->second;
}

std::string Ledger::issueSubmitToken(const std::string& loginToken, const std::string& form,
                                     const std::string& subject, double now) {
    prune(now);
    std::string token = ServiceState::randomHex(16);
    submitTokens_[token] = {loginToken, form, subject, now + kSubmitTokenLifetime, {}};
    return token;
}

SubmitToken* Ledger::submitToken(const std::string& token) {
    auto it = submitTokens_.find(token);
    return it == submitTokens_.end() ? nullptr : &it->second;
}

// Spent tokens stay until they expire, so a replay is told it was done.
void Ledger::prune(double now) {
    std::erase_if(pageSessions_, [now](const auto& p) { return p.second.expires <= now; });
    std::erase_if(submitTokens_, [now](const auto& t) { return t.second.expires <= now; });
}

void Ledger::rows(StateStore::Tables& t) const {
    t["quotas"];
    t["asset_changes"];
    t["orders"];
    t["risk_levels"];
    t["trade_failures"];
    t["page_sessions"];
    t["submit_tokens"];
    for (const auto& [id, cents] : quotas_) put(t, "quotas", {id, cents});
    for (const auto& [key, cents] : figures_) put(t, "asset_changes", {key.first, key.second, cents});
    for (const auto& [no, o] : orders_)
        put(t, "orders", {o.orderNo, o.userId, o.kind, o.product, o.productName, o.cents, o.cardTail, o.time});
    for (const auto& [user, r] : risks_)
        put(t, "risk_levels", {user, static_cast<long long>(r.level), r.description, static_cast<long long>(r.score)});
    for (const auto& [login, n] : tradeFailures_) put(t, "trade_failures", {login, static_cast<long long>(n)});
    for (const auto& [id, s] : pageSessions_) put(t, "page_sessions", {id, s.userId, s.loginToken, s.expires});
    for (const auto& [token, s] : submitTokens_)
        put(t, "submit_tokens", {token, s.loginToken, s.form, s.subject, s.expires, s.orderNo});
}

void Ledger::restore(const StateStore::Tables& tables) {
    reset();
    for (const auto& [key, r] : tableOf(tables, "quotas")) quotas_[r[0].text()] = r[1].integer();
    for (const auto& [key, r] : tableOf(tables, "asset_changes")) figures_[{r[0].text(), r[1].text()}] = r[2].integer();
    for (const auto& [key, r] : tableOf(tables, "orders")) {
        Order o{r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].integer(), r[6].text(),
                r[7].real()};
        orders_[o.orderNo] = std::move(o);
    }
    orderCount_ = static_cast<long long>(orders_.size());
    for (const auto& [key, r] : tableOf(tables, "risk_levels"))
        risks_[r[0].text()] = {static_cast<int>(r[1].integer()), r[2].text(), static_cast<int>(r[3].integer())};
    for (const auto& [key, r] : tableOf(tables, "trade_failures"))
        tradeFailures_[r[0].text()] = static_cast<int>(r[1].integer());
    for (const auto& [key, r] : tableOf(tables, "page_sessions"))
        pageSessions_[r[0].text()] = {r[1].text(), r[2].text(), r[3].real()};
    for (const auto& [key, r] : tableOf(tables, "submit_tokens"))
        submitTokens_[r[0].text()] = {r[1].text(), r[2].text(), r[3].text(), r[4].real(), r[5].text()};
}

} // namespace svc
