#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace svc {

class Ledger;

// What a user holds of one product: the fixture's holding and the purchases the pages booked.
struct Holding {
    std::string product, name, since;  // since: the fixture's date ("2016-04-12"), else empty
    long long cents = 0;
};

// A fixed-term product as the pages sell it.
struct TermProduct {
    std::string id, name, interest, interadd, lsbq;
    long period = 0;
    int status = 0;
    int repayment = 1;
    bool newcomersOnly = false;
    long long fixtureQuotaCents = 0;
};

// What the pages show and sell, read once from the fixtures: the fixed-term
// products (the list's and the one for new users), the funds and the
// pages' own settings (trading.json).
class Catalogue {
public:
    // Read when first asked (ready()), not here: a stand-in that answers no
    // route (an empty script's) never reads the files.
    static std::shared_ptr<const Catalogue> load(const std::string& resourceDir);
    explicit Catalogue(std::string resourceDir) : dir_(std::move(resourceDir)) {}
    // Reads the files now if they are not yet: the service does it ahead of
    // its routes, which ask under the state's lock.
    void ready() const { contents(); }

    const TermProduct* product(const std::string& id) const;
    const nlohmann::json* fund(const std::string& code) const;
    const nlohmann::json& trading() const;
    const nlohmann::json& notices() const;
    const nlohmann::json& sevenDay() const;
    long long setting(const char* key, long long fallbackCents) const;
    // A user's asset figure in cents: the fixture's ("assets" of accounts.json) and what the pages moved.
    long long figure(const Ledger& ledger, const std::string& userId, const std::string& key) const;
    // What the user holds of a kind ("tpk", "fund", "smv", "fintech"): the
    // fixture's holdings ("holdings" of accounts.json, which sum to its
    // figures), each with the orders of its product added, then the products
    // only bought on the pages.
    std::vector<Holding> holdings(const Ledger& ledger, const std::string& userId, const std::string& kind) const;
    // The risk level the fixture gives a user ("risklevelDesc" of accounts.json), or empty.
    std::string fixtureRiskLevel(const std::string& userId) const;
    static constexpr const char* kFigureKeys[] = {"total",     "total_income", "total_transit", "lastincome",
                                                  "fund_total", "smv_total",   "tpk_total",     "fjq_total",
                                                  "fintech_total"};

    // The quota left: the ledger's once something was sold, else the fixture's.
    static long long remaining(const Ledger& ledger, const TermProduct& product);
    // A product of a list reply ("id", "surplusMoney", "status") as sales left
    // it: its quota, and sold out (status 1) once nothing is left.
    static void applySales(const Ledger& ledger, nlohmann::json& item);
    // On sale now: status 0 with quota left.
    static bool onSale(const Ledger& ledger, const TermProduct& product);

private:
    struct Fixtures;
    struct Contents;
    static std::shared_ptr<const Contents> read(const std::string& dir);
    const Contents& contents() const;

    std::string dir_;
    mutable std::once_flag read_;
    mutable std::shared_ptr<const Contents> contents_;
};

} // namespace svc
