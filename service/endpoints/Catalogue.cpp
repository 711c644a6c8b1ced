/*
 * Loads the JSON fixtures of a resource folder into an unchanging catalogue: term products from
 * products.json and the "newdate" of home.json, plus the trading, seven-day, funds, notices and
 * account sections. The folder is read on the first query, not at load, and the result is cached
 * per folder so catalogues of the same folder share one Contents. Queries for figures, holdings
 * and quota take a Ledger and add its changes on top of the fixture values, so the fixtures
 * themselves are never written.
 */
#include "service/endpoints/Catalogue.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Ledger.h"
#include "service/endpoints/FixtureOverrides.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

// Fixture sections kept as read, apart from funds, which are indexed by fund code.
struct Catalogue::Fixtures {
    std::map<std::string, nlohmann::json> funds;
    nlohmann::json trading, notices, sevenDay, assets, accounts, holdings;
};

struct Catalogue::Contents {
    std::map<std::string, TermProduct> products;
    std::shared_ptr<const Fixtures> fixtures;
};

// Nothing is read here; the first call to contents() reads the folder.
std::shared_ptr<const Catalogue> Catalogue::load(const std::string& dir) { return std::make_shared<Catalogue>(dir); }

const Catalogue::Contents& Catalogue::contents() const {
    // std::call_once runs read exactly once per Catalogue, even when several callers arrive
    // together; every later call returns the stored pointer.
    std::call_once(read_, [this] { contents_ = read(dir_); });
    return *contents_;
}

std::shared_ptr<const Catalogue::Contents> Catalogue::read(const std::string& dir) {
    // Made once per folder while its files stay as they are: the endpoint
    // families of every stand-in in the process share it (it never changes).
    using Files = std::array<std::shared_ptr<const nlohmann::json>, 6>;
    // The cache entry for a folder is reused only while all six of these pointers equal the ones
    // it was built from; any differing pointer makes the folder be built again.
    const Files files = {fixtureFile(dir + "/trading.json"), fixtureFile(dir + "/products.json"),
                         fixtureFile(dir + "/home.json"),    fixtureFile(dir + "/funds.json"),
                         fixtureFile(dir + "/notices.json"), fixtureFile(dir + "/accounts.json")};
    static std::mutex mutex;
    static std::map<std::string, std::pair<Files, std::shared_ptr<const Contents>>> made;
    {
        std::lock_guard lock(mutex);
        // The lock is released while building, so two callers may both build the same folder; the
        // one that stores last wins.
        if (auto it = made.find(dir); it != made.end() && it->second.first == files) return it->second.second;
    }
    auto c = std::make_shared<Contents>();
    auto f = std::make_shared<Fixtures>();
    c->fixtures = f;
    f->trading = *files[0];
    // Text that does not parse as a sum gives 0 cents of newcomer quota.
    const long long newcomerQuota = centsOfText(fnd::jsonString(f->trading, "newcomerQuota")).value_or(0);
    const nlohmann::json& products = *files[1];
    if (const auto* list = fnd::jsonArray(products, "tpk")) {
        for (const auto& p : *list) {
            if (!p.is_object()) continue;
            TermProduct t;
            t.id = fnd::jsonString(p, "id");
            t.name = fnd::jsonString(p, "contractname");
            t.interest = fnd::jsonString(p, "interest");
            t.interadd = fnd::jsonString(p, "interadd");
            t.lsbq = fnd::jsonString(p, "lsbq");
            // Numbers are read as doubles and truncated, so a period of 30.9 becomes 30.
            t.period = static_cast<long>(fnd::jsonDouble(p, "period"));
            t.status = static_cast<int>(fnd::jsonDouble(p, "status"));
            // A product without a repayment method gets 1.
            t.repayment = static_cast<int>(fnd::jsonDouble(p, "repaymentmethod", 1));
            // Newcomer-only needs both flags: isBuy 1 and contracttype 1.
            t.newcomersOnly = fnd::jsonDouble(p, "isBuy") == 1 && fnd::jsonDouble(p, "contracttype") == 1;
            t.fixtureQuotaCents = centsOfText(fnd::jsonString(p, "surplusMoney")).value_or(0);
            // A later entry with the same id replaces an earlier one.
            c->products[t.id] = t;
        }
    }
    const nlohmann::json& home = *files[2];
    // The home page's newcomer product is added after the list, so it replaces any list product
    // with the same id; it is skipped when its id is empty.
    if (home.contains("newdate") && home["newdate"].is_object()) {
        const auto& n = home["newdate"];
        TermProduct t;
        t.id = fnd::jsonString(n, "encryptId");
        t.name = fnd::jsonString(n, "contractname");
        t.interest = fnd::jsonString(n, "interestStr");
        t.interadd = fnd::jsonString(n, "interestaddStr");
        t.lsbq = "新手专享";
        t.period = static_cast<long>(fnd::jsonDouble(n, "period"));
        t.newcomersOnly = true;
        // Its quota comes from trading.json's newcomerQuota rather than from a surplusMoney of its
        // own.
        t.fixtureQuotaCents = newcomerQuota;
        if (!t.id.empty()) c->products[t.id] = t;
    }
    if (home.contains("smvdate") && home["smvdate"].is_object()) f->sevenDay = home["smvdate"];
    const nlohmann::json& funds = *files[3];
    if (const auto* list = fnd::jsonArray(funds, "funds"))
        for (const auto& fund : *list)
            if (fund.is_object()) f->funds[fnd::jsonString(fund, "fundcode")] = fund;
    f->notices = *files[4];
    const nlohmann::json& accounts = *files[5];
    // A missing or non-object section becomes an empty object, so lookups by user simply find
    // nothing.
    f->accounts = accounts.contains("accounts") && accounts["accounts"].is_object() ? accounts["accounts"] : nlohmann::json::object();
    f->assets = accounts.contains("assets") && accounts["assets"].is_object() ? accounts["assets"] : nlohmann::json::object();
    f->holdings = accounts.contains("holdings") && accounts["holdings"].is_object() ? accounts["holdings"] : nlohmann::json::object();
    std::lock_guard lock(mutex);
    made[dir] = {files, c};
    return c;
}

const TermProduct* Catalogue::product(const std::string& id) const {
    const auto& products = contents().products;
    auto it = products.find(id);
    return it == products.end() ? nullptr : &it->second;
}

const nlohmann::json* Catalogue::fund(const std::string& code) const {
    const auto& funds = contents().fixtures->funds;
    auto it = funds.find(code);
    return it == funds.end() ? nullptr : &it->second;
}

const nlohmann::json& Catalogue::trading() const { return contents().fixtures->trading; }
const nlohmann::json& Catalogue::notices() const { return contents().fixtures->notices; }
const nlohmann::json& Catalogue::sevenDay() const { return contents().fixtures->sevenDay; }

long long Catalogue::setting(const char* key, long long fallbackCents) const {
    return centsOfText(fnd::jsonString(contents().fixtures->trading, key)).value_or(fallbackCents);
}

// Fixture cents plus the ledger's change for the key: a fixture value of 12.34 and a change of 500
// give 1234 + 500 = 1734. A missing user, missing key or non-numeric value starts from 0.
long long Catalogue::figure(const Ledger& ledger, const std::string& userId, const std::string& key) const {
    long long cents = 0;
    const auto& assets = contents().fixtures->assets;
    auto entry = assets.find(userId);
    if (entry != assets.end() && entry->is_object() && entry->contains(key) && (*entry)[key].is_number())
        cents = centsOf((*entry)[key].get<double>());
    return cents + ledger.figureChange(userId, key);
}

std::vector<Holding> Catalogue::holdings(const Ledger& ledger, const std::string& userId, const std::string& kind) const {
    std::vector<Holding> out;
    const auto& holdings = contents().fixtures->holdings;
    auto user = holdings.find(userId);
    if (user != holdings.end() && user->is_object())
        if (const auto* list = fnd::jsonArray(*user, kind.c_str()))
            for (const auto& h : *list)
                if (h.is_object())
                    out.push_back({fnd::jsonString(h, "product"), fnd::jsonString(h, "name"), fnd::jsonString(h, "date"),
                                   centsOf(fnd::jsonDouble(h, "amount"))});
    // Products keep the order they were first bought in.
    for (const Ledger::Held& bought : ledger.heldThroughOrders(userId, kind)) {
        auto held = std::find_if(out.begin(), out.end(), [&](const Holding& h) { return h.product == bought.product; });
        // A product bought only through orders is appended with an empty date and 0 cents before
        // its bought cents are added.
        if (held == out.end()) held = out.insert(out.end(), {bought.product, bought.name, {}, 0});
        // Cents of a fixture holding and of orders add up: 1000 held plus 500 bought gives 1500.
        held->cents += bought.cents;
    }
    return out;
}

// An empty string when the user has no fixture account.
std::string Catalogue::fixtureRiskLevel(const std::string& userId) const {
    const auto& accounts = contents().fixtures->accounts;
    auto entry = accounts.find(userId);
    return entry == accounts.end() ? std::string() : fnd::jsonString(*entry, "risklevelDesc");
}

long long Catalogue::remaining(const Ledger& ledger, const TermProduct& product) {
    // Once the ledger holds a sold quota for the product, it replaces the fixture quota entirely.
    return ledger.soldQuota(product.id).value_or(product.fixtureQuotaCents);
}

// Changes the item only when the ledger holds a quota for its id: surplusMoney shows that quota,
// and a status of 0 becomes 1 when nothing is left.
void Catalogue::applySales(const Ledger& ledger, nlohmann::json& item) {
    if (!item.is_object()) return;
    const auto sold = ledger.soldQuota(fnd::jsonString(item, "id"));
    if (!sold) return;
    item["surplusMoney"] = plainYuan(*sold);
    if (*sold <= 0 && fnd::jsonInteger(item, "status") == 0) item["status"] = 1;
}

// On sale needs status 0 and more than 0 cents of quota left.
bool Catalogue::onSale(const Ledger& ledger, const TermProduct& product) {
    return product.status == 0 && remaining(ledger, product) > 0;
}

} // namespace svc
