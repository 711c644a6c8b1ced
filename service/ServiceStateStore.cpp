// ServiceState to and from the rows of its StateStore: every table as the
// rows a request changed, so a request's save costs what it changed, however
// many users, codes or tokens there are.
#include "service/ServiceState.h"

#include <algorithm>
#include <utility>

namespace svc {

namespace {

using Row = StateStore::Row;
using Table = StateStore::Table;

// Rows in the order of their "position" column.
std::vector<const Row*> byPosition(const Table& table, size_t column) {
    // Collects pointers into `table`, in its key order, then stable-sorts them by the integer in
    // `column`, so rows with equal positions keep their key order. The pointers stay valid only
    // while `table` is alive.
    std::vector<const Row*> out;
    for (const auto& [key, row] : table) out.push_back(&row);
    std::stable_sort(out.begin(), out.end(),
                     [column](const Row* a, const Row* b) { return (*a)[column].integer() < (*b)[column].integer(); });
    return out;
}

// The column order must match the "sessions" layout in StateStore::schema(): position first as the
// sole key, and phoneVerified stored as the integer 0 or 1.
Row sessionRow(const Session& s) {
    return {s.position,       s.userId,       s.loginToken,    s.accessToken,  s.purse,
            s.purseId,        s.purseSign,    s.purseTimestamp, s.loginExpires, s.accessExpires,
            s.purseExpires,   s.phoneVerified ? 1 : 0};
}

// The key is userId alone, so the position column is plain data. It records the user's index in
// users_ so that restore can rebuild the list in the same order.
Row userRow(const User& u, size_t position) {
    return {u.userId, static_cast<long long>(position), u.userName, u.phone, u.passwordMD5, u.tradePasswordMD5,
            u.realName, u.idNumber};
}

// The key is (userId, card index). A card that moves to another index is therefore written under a
// new key, and its old index is rewritten or erased by noteUser.
Row cardRow(const User& u, size_t position) {
    const BankCard& c = u.bankCards[position];
    return {u.userId,  static_cast<long long>(position), c.sname,   c.channelid, c.channelno, c.cardNo, c.tailno,
            c.paytype, c.channelstatus,                   c.phone};
}

// The key columns of an expiring table's row.
Row keyRow(const std::string& key) { return {key}; }
// A pair key fills two key columns, matching the two-column key of "sms_codes": phone and code
// type.
Row keyRow(const std::pair<std::string, long>& key) { return {key.first, key.second}; }

// Builds the key columns, then the value, then the expiry. For example, key ("p", 1), value "c"
// and expires 100 give {"p", 1, "c", 100}.
template <class Key, class Value>
Row expiringRow(const Key& key, const Value& value, double expires) {
    Row row = keyRow(key);
    row.emplace_back(value);
    row.emplace_back(expires);
    return row;
}

template <class Key, class Value>
void writeAll(StateStore::Changes& changes, const char* table, const ExpiringMap<Key, Value>& map) {
    // Queues a write for every entry in the map, with no comparison against earlier saves.
    for (const auto& [key, entry] : map) changes.write(table, expiringRow(key, entry.value, entry.expires));
}

} // namespace

ServiceState::~ServiceState() = default;

// Holds the lock for the whole switch-over. If the file already holds state, memory is replaced
// from it; otherwise everything in memory is queued as writes. store_ is set only after that, so
// the saveChanges call below is the one that reaches the file.
bool ServiceState::openStore(const std::string& dir, std::string& error) {
    auto l = lock();
    auto store = StateStore::open(dir, error);
    // On failure StateStore::open has already filled `error`, and the in-memory state is left as
    // it was.
    if (!store) return false;
    if (store->hasState()) restore(store->takeSaved());
    else writeEverything();
    store_ = std::move(store);
    // This call runs even when nothing was queued. On a fresh file it is the save that stamps the
    // schema version.
    return saveChanges(error);
}

// The ledger's changes are taken first, whether or not a store is open. Without a store, every
// pending change is thrown away so that nothing piles up, and the call reports success.
bool ServiceState::saveChanges(std::string& error) {
    auto l = lock();
    StateStore::Changes changes = ledger_.takeChanges();
    if (!store_) {
        touchedSessions_.clear();
        touchedUsers_.clear();
        allUsersTouched_ = false;
        changes_ = {};
        return true;
    }
    noteTouchedSessions();
    noteTouchedUsers();
    // Where both sides hold the same table and key, the map-style merge keeps the entry already in
    // `changes`, which is the ledger's.
    changes.merge(std::exchange(changes_, {}));
    return store_->save(changes, error);
}

void ServiceState::writeEverything() {
    // Forgetting the saved rows makes every user and session row differ from its empty saved copy.
    // The next note pass therefore writes all of them.
    allUsersTouched_ = true;
    savedUsers_.clear();
    for (const auto& [position, session] : sessions_) touchedSessions_.insert(position);
    savedSessionRows_.clear();
    writeAll(changes_, "sms_codes", sentCodes_);
    writeAll(changes_, "last_sms_codes", lastSMS_);
    writeAll(changes_, "form_tokens", formTokens_);
    // Stored as login id, count and expiry. The same layout is read back in restore.
    for (const auto& [loginID, f] : failures_)
        changes_.write("login_failures", {loginID, static_cast<long long>(f.count), f.expires});
}

// A session handed out may have changed or not: only a row that differs from its last save is written.
void ServiceState::noteTouchedSessions() {
    // A position that is no longer in sessions_ is skipped. This pass only writes rows and never
    // erases one.
    for (long long position : touchedSessions_) {
        auto it = sessions_.find(position);
        if (it == sessions_.end()) continue;
        Row row = sessionRow(it->second);
        // operator[] creates an empty saved row for a position seen for the first time, so a new
        // session is always written.
        Row& saved = savedSessionRows_[position];
        if (row == saved) continue;
        saved = row;
        changes_.write("sessions", std::move(row));
    }
    touchedSessions_.clear();
}

// Users handed out the same: their row and their cards' rows that differ.
void ServiceState::noteTouchedUsers() {
    // Indexes at or past users_.size() are skipped, because touchedUsers_ may name users that are
    // gone.
    if (allUsersTouched_)
        for (size_t i = 0; i < users_.size(); ++i) noteUser(i);
    else
        for (size_t i : touchedUsers_)
            if (i < users_.size()) noteUser(i);
    touchedUsers_.clear();
    allUsersTouched_ = false;
}

// The saved copy is looked up by userId, not by index. A user who moved to another index therefore
// differs in the position column and is rewritten. Cards are compared index by index. Suppose 3
// cards were saved and the user now has 2: rows 0 and 1 are written only if they changed, row
// (userId, 2) is erased, and the saved copy shrinks to 2.
void ServiceState::noteUser(size_t position) {
    const User& u = users_[position];
    SavedUser& saved = savedUsers_[u.userId];
    if (Row row = userRow(u, position); row != saved.row) {
        saved.row = row;
        changes_.write("users", std::move(row));
    }
    for (size_t k = 0; k < u.bankCards.size(); ++k) {
        Row row = cardRow(u, k);
        if (k < saved.cards.size() && saved.cards[k] == row) continue;
        if (k >= saved.cards.size()) saved.cards.resize(k + 1);
        saved.cards[k] = row;
        changes_.write("bank_cards", std::move(row));
    }
    // Erases the rows of trailing cards that the user no longer has.
    for (size_t k = u.bankCards.size(); k < saved.cards.size(); ++k)
        changes_.erase("bank_cards", {u.userId, static_cast<long long>(k)});
    saved.cards.resize(u.bankCards.size());
}

// The row is built before `value` is moved into the map. Entries that map.put evicts are erased
// before the new row is written. That order matters: if the key itself was evicted, the later
// write cancels its erase in Changes.
template <class Key, class Value>
void ServiceState::putExpiring(ExpiringMap<Key, Value>& map, const char* table, const Key& key, Value value,
                               double expires) {
    std::vector<Key> dropped;
    Row row = expiringRow(key, value, expires);
    map.put(key, std::move(value), expires, now(), dropped);
    for (const Key& gone : dropped) changes_.erase(table, keyRow(gone));
    changes_.write(table, std::move(row));
}

// Instantiates the template for the two key types used, since its definition is only in this file.
template void ServiceState::putExpiring(ExpiringMap<std::string, std::string>&, const char*, const std::string&,
                                        std::string, double);
template void ServiceState::putExpiring(ExpiringMap<std::pair<std::string, long>, std::string>&, const char*,
                                        const std::pair<std::string, long>&, std::string, double);

// Everything in memory is cleared first, so a restore never mixes old and stored state. Cards are
// grouped by user id in position order, and users are then rebuilt in position order and take
// their cards. Saved copies are seeded from the rebuilt objects so that unchanged rows are not
// rewritten.
void ServiceState::restore(const StateStore::Tables& tables) {
    users_.clear();
    sessions_.clear();
    sessionOfAccessToken_.clear();
    sessionOfLoginToken_.clear();
    sessionsOfUser_.clear();
    touchedSessions_.clear();
    savedSessionRows_.clear();
    touchedUsers_.clear();
    allUsersTouched_ = false;
    savedUsers_.clear();
    sentCodes_.clear();
    lastSMS_.clear();
    formTokens_.clear();
    failures_.clear();
    failureOrder_.clear();
    changes_ = {};
    std::map<std::string, std::vector<BankCard>> cards;
    // Column 1 is position. Several users' cards interleave here, but each user's cards keep their
    // stored order.
    for (const Row* r : byPosition(StateStore::table(tables, "bank_cards"), 1)) {
        BankCard c;
        c.sname = (*r)[2].text();
        c.channelid = static_cast<long>((*r)[3].integer());
        c.channelno = (*r)[4].text();
        c.cardNo = (*r)[5].text();
        c.tailno = (*r)[6].text();
        c.paytype = (*r)[7].text();
        c.channelstatus = static_cast<int>((*r)[8].integer());
        c.phone = (*r)[9].text();
        cards[(*r)[0].text()].push_back(std::move(c));
    }
    for (const Row* r : byPosition(StateStore::table(tables, "users"), 1)) {
        User u;
        u.userId = (*r)[0].text();
        u.userName = (*r)[2].text();
        u.phone = (*r)[3].text();
        u.passwordMD5 = (*r)[4].text();
        u.tradePasswordMD5 = (*r)[5].text();
        u.realName = (*r)[6].text();
        u.idNumber = (*r)[7].text();
        // operator[] gives a user with no cards an empty vector. Cards whose user id has no user
        // row stay behind in `cards` and are dropped.
        u.bankCards = std::move(cards[u.userId]);
        users_.push_back(std::move(u));
    }
    for (size_t i = 0; i < users_.size(); ++i) {
        SavedUser& saved = savedUsers_[users_[i].userId];
        // The saved row takes the user's index in users_ as its position, not the stored position
        // column.
        saved.row = userRow(users_[i], i);
        for (size_t k = 0; k < users_[i].bankCards.size(); ++k) saved.cards.push_back(cardRow(users_[i], k));
    }
    nextSessionPosition_ = 0;
    for (const Row* r : byPosition(StateStore::table(tables, "sessions"), 0)) {
        Session s;
        s.position = (*r)[0].integer();
        s.userId = (*r)[1].text();
        s.loginToken = (*r)[2].text();
        s.accessToken = (*r)[3].text();
        s.purse = (*r)[4].text();
        s.purseId = (*r)[5].text();
        s.purseSign = (*r)[6].text();
        s.purseTimestamp = (*r)[7].text();
        s.loginExpires = (*r)[8].real();
        s.accessExpires = (*r)[9].real();
        s.purseExpires = (*r)[10].real();
        s.phoneVerified = (*r)[11].integer() != 0;
        // The stored row itself becomes the saved copy, so a session that has not changed is not
        // written again.
        savedSessionRows_[s.position] = *r;
        sessionOfAccessToken_[s.accessToken] = s.position;
        sessionOfLoginToken_[s.loginToken] = s.position;
        sessionsOfUser_[s.userId].push_back(s.position);
        // Ends one past the largest stored position: positions 0 and 5 give 6, and no sessions
        // give 0.
        nextSessionPosition_ = std::max(nextSessionPosition_, s.position + 1);
        sessions_[s.position] = std::move(s);
    }
    // Codes and tokens that expired while the stand-in was away go now.
    const double t = now();
    // An entry is kept only if it is still unexpired at `t` and the map has room. Anything else is
    // queued for erasure, so the file loses it on the next save. When the map is full, which rows
    // are dropped follows the table's key order.
    auto keep = [&](auto& map, const char* table, auto key, std::string value, double expires) {
        if (expires > t && map.size() < map.capacity()) {
            std::vector<decltype(key)> none;
            map.put(key, std::move(value), expires, t, none);
        } else {
            changes_.erase(table, keyRow(key));
        }
    };
    for (const auto& [k, r] : StateStore::table(tables, "sms_codes"))
        keep(sentCodes_, "sms_codes", std::pair(r[0].text(), static_cast<long>(r[1].integer())), r[2].text(), r[3].real());
    for (const auto& [k, r] : StateStore::table(tables, "last_sms_codes"))
        keep(lastSMS_, "last_sms_codes", r[0].text(), r[1].text(), r[2].real());
    for (const auto& [k, r] : StateStore::table(tables, "form_tokens"))
        keep(formTokens_, "form_tokens", r[0].text(), r[1].text(), r[2].real());
    // In the order their failures stop counting, as they were kept.
    std::vector<const Row*> failures;
    for (const auto& [key, r] : StateStore::table(tables, "login_failures")) failures.push_back(&r);
    // Sorting by expiry fills failureOrder_ from soonest to latest, with the stable sort keeping
    // key order on ties.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const Row* a, const Row* b) { return (*a)[2].real() < (*b)[2].real(); });
    for (const Row* r : failures) {
        auto [it, added] = failures_.try_emplace((*r)[0].text());
        it->second.count = static_cast<int>((*r)[1].integer());
        it->second.expires = (*r)[2].real();
        // Each list entry points at its map entry's key, and `place` records where that entry sits
        // in the list.
        it->second.place = failureOrder_.insert(failureOrder_.end(), &it->first);
    }
    // The ledger rebuilds its own part from the same tables, after the state above.
    ledger_.restore(tables);
}

} // namespace svc
