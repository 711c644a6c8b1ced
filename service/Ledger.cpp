/*
 * Keeps the money pages' books in memory and notes every change as a table row in changes_, which
 * takeChanges hands over and restore reads back. Orders are stored by number and also filed per
 * (user, kind) by time and per product held, so listings merge sorted sets. Page sessions and
 * spent submit tokens each keep an expiry-ordered set that prune walks from the front. Submit
 * tokens carry their fields hex-encoded and end in an HMAC-SHA256 over the login and those fields,
 * so checking one needs only the key.
 */
#include "service/Ledger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/device/Crypto.h"
#include "service/ServiceState.h"

namespace svc {

namespace {

using Row = StateStore::Row;

// The tables reset empties; the key table is not among them, so the signing key keeps its row.
constexpr const char* kBookTables[] = {"quotas",    "asset_changes", "orders",       "risk_levels",
                                       "trade_password_failures", "h5_sessions", "spent_submit_tokens"};
constexpr const char* kKeyTable = "signing_keys";
constexpr const char* kSubmitKeyName = "submit";
// Token fields are joined with this byte; submitToken finds the subject between the first one and
// the last two.
constexpr char kFieldSeparator = '\x1f';
// A token must end in exactly this many hex characters of signature.
constexpr size_t kSignatureHexLength = 64;  // HMAC-SHA256

// Writes the key hex-encoded under the row name "submit", which restore looks for.
void noteKey(StateStore::Changes& changes, const std::string& key) {
    changes.write(kKeyTable, {kSubmitKeyName, dev::crypto::hexEncode(key)});
}

// Column order must match what restore reads: number, user, kind, product, name, cents, card tail,
// time.
Row orderRow(const Order& o) {
    return {o.orderNo, o.userId, o.kind, o.product, o.productName, o.cents, o.cardTail, o.time};
}

} // namespace

// Noted at once, so even a ledger that never changes anything saves its key.
Ledger::Ledger() : submitKey_(dev::crypto::randomBytes(32)) { noteKey(changes_, submitKey_); }

// The key stays (and is noted again: a reset may come before the first save):
// tokens of pages open now still answer as they would.
void Ledger::reset() {
    // Built apart and moved in whole, so every map, the order counter and the changes start over
    // together; the fresh ledger's own random key is replaced before the move.
    Ledger fresh;
    fresh.submitKey_ = submitKey_;
    noteKey(fresh.changes_, submitKey_);
    for (const char* table : kBookTables) fresh.changes_.clear(table);
    *this = std::move(fresh);
}


// None until setQuota was called for the product.
std::optional<long long> Ledger::soldQuota(const std::string& productId) const {
    auto it = quotas_.find(productId);
    if (it == quotas_.end()) return std::nullopt;
    return it->second;
}

void Ledger::setQuota(const std::string& productId, long long cents) {
    quotas_[productId] = cents;
    changes_.write("quotas", {productId, cents});
}

long long Ledger::figureChange(const std::string& userId, const std::string& figure) const {
    auto it = figures_.find({userId, figure});
    return it == figures_.end() ? 0 : it->second;
}

void Ledger::changeFigure(const std::string& userId, const std::string& figure, long long cents) {
    // Changes add up: 500 then -200 leaves 300 in the map and notes 300, the running sum rather
    // than the last delta.
    const long long now = figures_[{userId, figure}] += cents;
    changes_.write("asset_changes", {userId, figure, now});
}

const Order& Ledger::addOrder(Order order) {
    char number[40];
    // The counter is padded to eight digits: the 12th order gets "HL00000012" before its random
    // tail.
    std::snprintf(number, sizeof number, "HL%08lld", ++orderCount_);
    // A random tail: numbers of an earlier run's folder never repeat.
    order.orderNo = number + ServiceState::randomHex(4);
    // Copied so the map key does not read `order` once it is moved from.
    const std::string key = order.orderNo;
    // Noted before the move below empties `order`.
    changes_.write("orders", orderRow(order));
    const Order& added = orders_[key] = std::move(order);
    fileOrder(added);
    return added;
}

void Ledger::fileOrder(const Order& o) {
    // Filed by (time, number): each user's kind sorts by time, equal times by number.
    ordersByUser_[{o.userId, o.kind}].emplace(o.time, o.orderNo);
    auto& held = held_[{o.userId, o.kind}];
    // A linear search keeps holdings in first-bought order; a product already held only adds its
    // cents.
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.product == o.product; });
    if (it == held.end()) it = held.insert(held.end(), {o.product, o.productName, 0});
    it->cents += o.cents;
}

const Order* Ledger::order(const std::string& orderNo) const {
    auto it = orders_.find(orderNo);
    return it == orders_.end() ? nullptr : &it->second;
}

std::vector<const Order*> Ledger::ordersOf(const std::string& userId, const std::string& kind) const {
    // The count of all orders lifts the limit, since no user has more.
    return latestOrders(userId, {kind}, orders_.size());
}

bool Ledger::hasOrders(const std::string& userId, const std::string& kind) const {
    auto it = ordersByUser_.find({userId, kind});
    return it != ordersByUser_.end() && !it->second.empty();
}

std::vector<const Order*> Ledger::latestOrders(const std::string& userId, const std::vector<std::string>& kinds,
                                               size_t count, const std::string& after) const {
    using Key = std::pair<double, std::string>;
    std::optional<Key> from;
    // An `after` order that is missing or belongs to another user gives none; otherwise its (time,
    // number) marks where listing resumes.
    if (!after.empty()) {
        const Order* o = order(after);
        if (!o || o->userId != userId) return {};
        from = Key{o->time, o->orderNo};
    }
    // Each kind's orders newest first, merged.
    struct Cursor {
        std::set<Key>::const_reverse_iterator at, end;
    };
    std::vector<Cursor> cursors;
    for (const auto& kind : kinds) {
        auto it = ordersByUser_.find({userId, kind});
        if (it == ordersByUser_.end()) continue;
        const auto& mine = it->second;
        // A reverse iterator made from lower_bound(from) points at the element just below it, so
        // the `after` order is skipped and each kind continues with its next older order.
        cursors.push_back({from ? std::make_reverse_iterator(mine.lower_bound(*from)) : mine.rbegin(), mine.rend()});
    }
    std::vector<const Order*> out;
    // Each round takes the greatest head among the cursors: with a tpk head at time 30 and a fund
    // head at 40, the fund order comes first; the cost is one scan of the cursors per order given.
    while (out.size() < count) {
        Cursor* newest = nullptr;
        for (auto& c : cursors)
            if (c.at != c.end && (!newest || *c.at > *newest->at)) newest = &c;
        if (!newest) break;
        // at() holds because fileOrder only files numbers already in orders_.
        out.push_back(&orders_.at(newest->at->second));
        ++newest->at;
    }
    return out;
}

std::vector<Ledger::Held> Ledger::heldThroughOrders(const std::string& userId, const std::string& kind) const {
    auto it = held_.find({userId, kind});
    return it == held_.end() ? std::vector<Held>() : it->second;
}

const RiskResult* Ledger::risk(const std::string& userId) const {
    auto it = risks_.find(userId);
    return it == risks_.end() ? nullptr : &it->second;
}

void Ledger::setRisk(const std::string& userId, RiskResult result) {
    changes_.write("risk_levels", {userId, static_cast<long long>(result.level), result.description,
                                   static_cast<long long>(result.score)});
    risks_[userId] = std::move(result);
}

// With 3 tries and 3 * 3600 seconds, the message names 3 tries and 3 hours; the hours are cut to a
// whole number.
std::string Ledger::tradePasswordLockMessage() {
    return "交易密码连续输错" + std::to_string(kTradePasswordTries) + "次，已暂停交易，请" +
           std::to_string(static_cast<int>(kTradePasswordLockSeconds / 3600)) + "小时后再试或找回交易密码";
}

bool Ledger::tradePasswordLocked(const std::string& userId, double now) const {
    auto it = tradeFailures_.find(userId);
    return it != tradeFailures_.end() && it->second.lockedUntil > now;
}

int Ledger::tradePasswordTriesLeft(const std::string& userId) const {
    auto it = tradeFailures_.find(userId);
    // After two wrong ones 3 - 2 = 1 is left; a user with no record has all 3.
    return kTradePasswordTries - (it == tradeFailures_.end() ? 0 : it->second.failures);
}

TradePasswordCheck Ledger::checkTradePassword(const std::string& userId, const std::string& storedMD5,
                                              const std::optional<std::string>& md5, double now) {
    auto it = tradeFailures_.find(userId);
    if (it != tradeFailures_.end() && it->second.lockedUntil > now) return TradePasswordCheck::Locked;
    // A lock that ran out starts the count afresh.
    if (it != tradeFailures_.end() && it->second.lockedUntil > 0) clearTradeFailures(userId);
    // Right only when a password is set and the sent MD5 matches; no `md5` counts as wrong.
    if (!storedMD5.empty() && md5 && *md5 == storedMD5) {
        clearTradeFailures(userId);
        return TradePasswordCheck::Right;
    }
    // No trade password yet: nothing to guess, so nothing counts toward the lock.
    if (storedMD5.empty()) return TradePasswordCheck::Wrong;
    TradePasswordFailures& f = tradeFailures_[userId];
    // The third wrong one in a row locks: at now = 1000 lockedUntil becomes 1000 + 10800 = 11800,
    // and this call already answers Locked.
    if (++f.failures >= kTradePasswordTries) f.lockedUntil = now + kTradePasswordLockSeconds;
    noteTradeFailures(userId);
    return f.lockedUntil > now ? TradePasswordCheck::Locked : TradePasswordCheck::Wrong;
}

void Ledger::clearTradeFailures(const std::string& userId) {
    // The row is dropped only when a record existed, so clearing a user with none notes nothing.
    if (tradeFailures_.erase(userId)) changes_.erase("trade_password_failures", {userId});
}

void Ledger::noteTradeFailures(const std::string& userId) {
    // operator[] finds the record checkTradePassword just made or updated.
    const TradePasswordFailures& f = tradeFailures_[userId];
    changes_.write("trade_password_failures", {userId, static_cast<long long>(f.failures), f.lockedUntil});
}

std::string Ledger::openPageSession(const std::string& userId, const std::string& loginToken,
                                    const std::string& accessToken, const std::string& purse, double now) {
    // Pruning first closes this login's session if it has ended, so the lookup below finds only a
    // live one or none.
    prune(now);
    auto known = pageSessionOfLogin_.find(loginToken);
    if (known != pageSessionOfLogin_.end()) {
        // The id names an open session, since closing a session also drops its login link.
        const PageSession& s = pageSessions_[known->second];
        if (s.expires > now && s.accessToken == accessToken && s.purse == purse) return known->second;
        // Fields refreshed since: the cookie of the old ones ends with them.
        closePageSession(known->second);
    }
    std::string id = ServiceState::randomHex(16);
    // Opened at now = 100, the session ends at 100 + 3600 = 3700, when a prune closes it.
    pageSessions_[id] = {userId, loginToken, accessToken, purse, now + kPageSessionLifetime};
    pageSessionOfLogin_[loginToken] = id;
    pageSessionExpiries_.emplace(now + kPageSessionLifetime, id);
    notePageSession(id);
    return id;
}

const PageSession* Ledger::pageSession(const std::string& id, double now) const {
    auto it = pageSessions_.find(id);
    return it == pageSessions_.end() || it->second.expires <= now ? nullptr : &it->second;
}

void Ledger::closePageSession(std::string id) {
    auto it = pageSessions_.find(id);
    if (it == pageSessions_.end()) return;
    auto login = pageSessionOfLogin_.find(it->second.loginToken);
    // The link goes only if it still points here, so closing an old session leaves a newer one of
    // the same login reachable.
    if (login != pageSessionOfLogin_.end() && login->second == id) pageSessionOfLogin_.erase(login);
    // Erasing from the expiry set needs the session's expiry, so this runs before the session
    // itself is erased.
    pageSessionExpiries_.erase({it->second.expires, id});
    pageSessions_.erase(it);
    changes_.erase("h5_sessions", {id});
}

void Ledger::closePageSessionOfLogin(const std::string& loginToken) {
    auto known = pageSessionOfLogin_.find(loginToken);
    if (known != pageSessionOfLogin_.end()) closePageSession(known->second);
}

void Ledger::notePageSession(const std::string& id) {
    const PageSession& s = pageSessions_[id];
    changes_.write("h5_sessions", {id, s.userId, s.loginToken, s.accessToken, s.purse, s.expires});
}

// hex(form, subject, expiry, nonce) followed by hex(HMAC(key, login + those)).
std::string Ledger::issueSubmitToken(const std::string& loginToken, const std::string& form,
                                     const std::string& subject, double now) const {
    char expires[32];
    // Three decimals: now = 100 gives "1900.000", which submitToken reads back with strtod.
    std::snprintf(expires, sizeof expires, "%.3f", now + kSubmitTokenLifetime);
    const std::string fields = form + kFieldSeparator + subject + kFieldSeparator + expires + kFieldSeparator +
                               ServiceState::randomHex(8);
    return dev::crypto::hexEncode(fields) +
           dev::crypto::hexEncode(dev::crypto::hmacSha256(submitKey_, loginToken + kFieldSeparator + fields));
}

std::optional<SubmitToken> Ledger::submitToken(const std::string& token, const std::string& loginToken) const {
    // At least one hex character of fields must come before the signature; anything over 1024
    // characters is refused before decoding.
    if (token.size() <= kSignatureHexLength || token.size() > 1024) return std::nullopt;
    const std::string signature = token.substr(token.size() - kSignatureHexLength);
    const auto fields = dev::crypto::hexDecode(std::string_view(token).substr(0, token.size() - kSignatureHexLength));
    if (!fields) return std::nullopt;
    const std::string expected =
        dev::crypto::hexEncode(dev::crypto::hmacSha256(submitKey_, loginToken + kFieldSeparator + *fields));
    // The signature is checked before any field is read.
    if (!dev::crypto::constantTimeEquals(signature, expected)) return std::nullopt;
    // form, subject, expiry, nonce: the subject is what lies between the first and the last two.
    const size_t first = fields->find(kFieldSeparator), last = fields->rfind(kFieldSeparator);
    const size_t expiry = last == std::string::npos || last == 0 ? std::string::npos
                                                                  : fields->rfind(kFieldSeparator, last - 1);
    // Fewer than three separators leave no subject to cut out, and the token is refused.
    if (first == std::string::npos || expiry == std::string::npos || expiry <= first) return std::nullopt;
    SubmitToken out;
    out.form = fields->substr(0, first);
    // With "|" for the separator, "tpk|P1|1900.000|n" has first = 3 and expiry = 6, so the subject
    // is substr(4, 2) = "P1".
    out.subject = fields->substr(first + 1, expiry - first - 1);
    // strtod stops at the next separator, so only the expiry number is read.
    out.expires = std::strtod(fields->c_str() + expiry + 1, nullptr);
    // A spent token still reads as valid, with orderNo set, so the caller can tell a replay from a
    // new submit.
    auto spent = spentTokens_.find(signature);
    if (spent != spentTokens_.end()) out.orderNo = spent->second.first;
    return out;
}

// Callers read the token first (its expiry is what they read).
void Ledger::spendSubmitToken(const std::string& token, double expires, const std::string& orderNo, double now) {
    prune(now);
    // A token too short to hold a signature is not recorded.
    if (token.size() <= kSignatureHexLength) return;
    const std::string signature = token.substr(token.size() - kSignatureHexLength);
    // Keyed by signature, the same key submitToken looks up.
    spentTokens_[signature] = {orderNo, expires};
    spentTokenExpiries_.emplace(expires, signature);
    changes_.write("spent_submit_tokens", {signature, orderNo, expires});
}

// Spent tokens stay until they expire, so a replay is told it was done; after
// that the token is refused as expired anyway. They go in the order they
// expire: a prune costs what it removes.
void Ledger::prune(double now) {
    while (!spentTokenExpiries_.empty() && spentTokenExpiries_.begin()->first <= now) {
        const std::string signature = spentTokenExpiries_.begin()->second;
        spentTokenExpiries_.erase(spentTokenExpiries_.begin());
        // The erase count covers a signature listed twice here (spent twice); only its first
        // removal notes a row.
        if (spentTokens_.erase(signature)) changes_.erase("spent_submit_tokens", {signature});
    }
    // One page session per login, and they too go in the order they end.
    while (!pageSessionExpiries_.empty() && pageSessionExpiries_.begin()->first <= now)
        closePageSession(std::string(pageSessionExpiries_.begin()->second));
}

// Hands over the noted rows and leaves empty changes, so each change is handed over once.
StateStore::Changes Ledger::takeChanges() { return std::exchange(changes_, {}); }

void Ledger::restore(const StateStore::Tables& tables) {
    *this = Ledger();
    // Rows are read by column position, as setQuota, changeFigure and orderRow wrote them.
    for (const auto& [key, r] : StateStore::table(tables, "quotas")) quotas_[r[0].text()] = r[1].integer();
    for (const auto& [key, r] : StateStore::table(tables, "asset_changes")) figures_[{r[0].text(), r[1].text()}] = r[2].integer();
    for (const auto& [key, r] : StateStore::table(tables, "orders")) {
        Order o{r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].integer(), r[6].text(),
                r[7].real()};
        orders_[o.orderNo] = std::move(o);
    }
    // Filed oldest first, so holdings keep the order their products were first bought in.
    std::vector<const Order*> byTime;
    for (const auto& [no, o] : orders_) byTime.push_back(&o);
    // A stable sort keeps order-number order among equal times, so refiling gives the same
    // holdings each time.
    std::stable_sort(byTime.begin(), byTime.end(), [](const Order* a, const Order* b) { return a->time < b->time; });
    for (const Order* o : byTime) fileOrder(*o);
    // The counter resumes from the count: with 12 orders restored the next is HL00000013, and its
    // random tail keeps it apart from an earlier number with the same counter.
    orderCount_ = static_cast<long long>(orders_.size());
    for (const auto& [key, r] : StateStore::table(tables, "risk_levels"))
        risks_[r[0].text()] = {static_cast<int>(r[1].integer()), r[2].text(), static_cast<int>(r[3].integer())};
    for (const auto& [key, r] : StateStore::table(tables, "trade_password_failures"))
        tradeFailures_[r[0].text()] = {static_cast<int>(r[1].integer()), r[2].real()};
    // Login links and expiries are rebuilt from the rows; restore does not prune, so sessions that
    // ended go at the next prune.
    for (const auto& [key, r] : StateStore::table(tables, "h5_sessions")) {
        pageSessions_[r[0].text()] = {r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].real()};
        pageSessionOfLogin_[r[2].text()] = r[0].text();
        pageSessionExpiries_.emplace(r[5].real(), r[0].text());
    }
    for (const auto& [key, r] : StateStore::table(tables, "spent_submit_tokens")) {
        spentTokens_[r[0].text()] = {r[1].text(), r[2].real()};
        spentTokenExpiries_.emplace(r[2].real(), r[0].text());
    }
    // A folder saved before the key was kept keeps the new one (noted above).
    for (const auto& [key, r] : StateStore::table(tables, kKeyTable))
        if (r[0].text() == kSubmitKeyName)
            if (auto saved = dev::crypto::hexDecode(r[1].text()); saved && saved->size() == 32) {
                submitKey_ = *saved;
                // Drops the fresh key's note, the only change a restore makes, so nothing is left
                // to save right after it.
                changes_ = {};
            }
}

} // namespace svc
