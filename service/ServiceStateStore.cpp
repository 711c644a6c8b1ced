// ServiceState to and from the rows of its StateStore: the small tables
// whole, the books (which grow with use) as the rows a request changed.
#include "service/ServiceState.h"

#include <algorithm>
#include <utility>

namespace svc {

namespace {

using Row = StateStore::Row;
using Table = StateStore::Table;
using fnd::SqlValue;

void put(Table& table, const char* name, Row row) {
    for (const auto& spec : StateStore::schema())
        if (std::string(spec.name) == name) table[StateStore::keyOf(spec, row)] = std::move(row);
}

// Rows in the order of their "position" column.
std::vector<const Row*> byPosition(const Table& table, size_t column) {
    std::vector<const Row*> out;
    for (const auto& [key, row] : table) out.push_back(&row);
    std::stable_sort(out.begin(), out.end(),
                     [column](const Row* a, const Row* b) { return (*a)[column].integer() < (*b)[column].integer(); });
    return out;
}

Row sessionRow(const Session& s) {
    return {s.position,       s.userId,       s.loginToken,    s.accessToken,  s.purse,
            s.purseId,        s.purseSign,    s.purseTimestamp, s.loginExpires, s.accessExpires,
            s.purseExpires,   s.phoneVerified ? 1 : 0};
}

const Table& tableOf(const StateStore::Tables& tables, const char* name) {
    static const Table kEmpty;
    auto it = tables.find(name);
    return it == tables.end() ? kEmpty : it->second;
}

} // namespace

ServiceState::~ServiceState() = default;

bool ServiceState::openStore(const std::string& dir, std::string& error) {
    auto l = lock();
    auto store = StateStore::open(dir, error);
    if (!store) return false;
    if (store->hasState()) restore(store->saved());
    store_ = std::move(store);
    return saveChanges(error);
}

bool ServiceState::saveChanges(std::string& error) {
    auto l = lock();
    StateStore::Changes changes = ledger_.takeChanges();
    if (!store_) {
        touchedSessions_.clear();
        changes_ = {};
        return true;
    }
    noteTouchedSessions();
    changes.merge(std::exchange(changes_, {}));
    return store_->save(rows(), changes, error);
}

// A session handed out may have changed or not: only a row that differs from its last save is written.
void ServiceState::noteTouchedSessions() {
    for (long long position : touchedSessions_) {
        auto it = sessions_.find(position);
        if (it == sessions_.end()) continue;
        Row row = sessionRow(it->second);
        Row& saved = savedSessionRows_[position];
        if (row == saved) continue;
        saved = row;
        changes_.write("sessions", std::move(row));
    }
    touchedSessions_.clear();
}

StateStore::Tables ServiceState::rows() const {
    StateStore::Tables t;
    Table& users = t["users"];
    Table& cards = t["bank_cards"];
    long position = 0;
    for (const auto& u : users_) {
        put(users, "users",
            {u.userId, position++, u.userName, u.phone, u.passwordMD5, u.tradePasswordMD5, u.realName, u.idNumber});
        long cardPosition = 0;
        for (const auto& c : u.bankCards)
            put(cards, "bank_cards",
                {u.userId, cardPosition++, c.sname, c.channelid, c.channelno, c.cardNo, c.tailno, c.paytype,
                 c.channelstatus, c.phone});
    }
    Table& codes = t["sms_codes"];
    for (const auto& [key, value] : sentCodes_)
        put(codes, "sms_codes", {key.first, key.second, value.first, value.second});
    Table& last = t["last_sms_codes"];
    for (const auto& [phone, code] : lastSMS_) put(last, "last_sms_codes", {phone, code});
    Table& tokens = t["form_tokens"];
    for (const auto& [token, value] : formTokens_) put(tokens, "form_tokens", {token, value.first, value.second});
    return t;
}

void ServiceState::restore(const StateStore::Tables& tables) {
    users_.clear();
    sessions_.clear();
    sessionOfAccessToken_.clear();
    sessionOfLoginToken_.clear();
    sessionsOfUser_.clear();
    touchedSessions_.clear();
    savedSessionRows_.clear();
    sentCodes_.clear();
    lastSMS_.clear();
    formTokens_.clear();
    failures_.clear();
    failureOrder_.clear();
    changes_ = {};
    std::map<std::string, std::vector<BankCard>> cards;
    for (const Row* r : byPosition(tableOf(tables, "bank_cards"), 1)) {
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
    for (const Row* r : byPosition(tableOf(tables, "users"), 1)) {
        User u;
        u.userId = (*r)[0].text();
        u.userName = (*r)[2].text();
        u.phone = (*r)[3].text();
        u.passwordMD5 = (*r)[4].text();
        u.tradePasswordMD5 = (*r)[5].text();
        u.realName = (*r)[6].text();
        u.idNumber = (*r)[7].text();
        u.bankCards = std::move(cards[u.userId]);
        users_.push_back(std::move(u));
    }
    nextSessionPosition_ = 0;
    for (const Row* r : byPosition(tableOf(tables, "sessions"), 0)) {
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
        savedSessionRows_[s.position] = *r;
        sessionOfAccessToken_[s.accessToken] = s.position;
        sessionOfLoginToken_[s.loginToken] = s.position;
        sessionsOfUser_[s.userId].push_back(s.position);
        nextSessionPosition_ = std::max(nextSessionPosition_, s.position + 1);
        sessions_[s.position] = std::move(s);
    }
    for (const auto& [key, r] : tableOf(tables, "sms_codes"))
        sentCodes_[{r[0].text(), static_cast<long>(r[1].integer())}] = {r[2].text(), r[3].real()};
    for (const auto& [key, r] : tableOf(tables, "last_sms_codes")) lastSMS_[r[0].text()] = r[1].text();
    for (const auto& [key, r] : tableOf(tables, "form_tokens")) formTokens_[r[0].text()] = {r[1].text(), r[2].real()};
    // In the order their failures stop counting, as they were kept.
    std::vector<const Row*> failures;
    for (const auto& [key, r] : tableOf(tables, "login_failures")) failures.push_back(&r);
    std::stable_sort(failures.begin(), failures.end(),
                     [](const Row* a, const Row* b) { return (*a)[2].real() < (*b)[2].real(); });
    for (const Row* r : failures) {
        auto [it, added] = failures_.try_emplace((*r)[0].text());
        it->second.count = static_cast<int>((*r)[1].integer());
        it->second.expires = (*r)[2].real();
        it->second.place = failureOrder_.insert(failureOrder_.end(), &it->first);
    }
    ledger_.restore(tables);
}

} // namespace svc
