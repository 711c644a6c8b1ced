// The bank-card endpoints: the user's own cards, the banks that can be bound,
// their regions, the region of a card number, the SMS code and the binding
// of a card ("/mapi/bank/", "/ucenter/bank/"), the bank configuration on the
// static base and the quick-pay agreement pages. Banks, regions and logos
// come from the fixture banks.json; the cards are the users'.
#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

using nlohmann::json;

constexpr const char* kMyBankListPath = "/mapi/bank/mybanklist";
constexpr const char* kBankListPath = "/mapi/bank/banklist";
constexpr const char* kRegionListPath = "/mapi/bank/regionlist";
constexpr const char* kOwnershipPath = "/ucenter/bank/getBankcardOwnership";
constexpr const char* kSendVerificationPath = "/ucenter/bank/sendVerification";
constexpr const char* kAddBankPath = "/ucenter/bank/addBankRs";
// Answered with its own resultCode envelope instead of okReply.
constexpr const char* kBankConfigPath = "/zoq/static/app/bankConfig/bankConfig.json";
// The region answered when no prefix of the fixture matches the card number.
constexpr const char* kDefaultRegion = "北京市";
// Card numbers are 15 to 19 digits, both ends included.
constexpr size_t kMinCardDigits = 15;
constexpr size_t kMaxCardDigits = 19;

// A GET path of an agreement page and the bank name placed in its title.
struct Agreement {
    const char* path;
    const char* bank;
};
constexpr Agreement kAgreements[] = {
    {"/m/bank/xy/cmb.do", "长江银行"},
    {"/m/bank/xy/spdb.do", "黄河银行"},
    {"/m/bank/xy/hxb.do", "珠江银行"},
};

// The fixture, read once; nothing in it changes.
struct Banks {
    // Defaults that stay when the fixture lacks a section, so every route answers empty lists
    // rather than failing.
    json banks = json::array();
    json bankConfig = json::array();
    json regions = json::object();
    json prefixes = json::array();

    // Compares channelid as a string, so callers pass a number through std::to_string; the first
    // match is returned, null when none matches.
    const json* bank(const std::string& channelid) const {
        for (const auto& b : banks)
            if (fnd::jsonString(b, "channelid") == channelid) return &b;
        return nullptr;
    }
};

// A section is taken only when the getter yields a pointer for it; otherwise the default above
// remains.
Banks readFixture(const std::string& path) {
    Banks out;
    const json fixture = readFixtureFile(path);
    if (const json* list = fnd::jsonArray(fixture, "banks")) out.banks = *list;
    if (const json* list = fnd::jsonArray(fixture, "bankConfig")) out.bankConfig = *list;
    if (const json* map = fnd::jsonObject(fixture, "regions")) out.regions = *map;
    if (const json* list = fnd::jsonArray(fixture, "regionsByPrefix")) out.prefixes = *list;
    return out;
}

// Digits only: a 16-digit number passes, while one with a space or with 14 digits fails.
bool isCardNumber(const std::string& s) {
    return s.size() >= kMinCardDigits && s.size() <= kMaxCardDigits &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

json cardItem(const BankCard& card, const Banks& banks) {
    json item = {{"sname", card.sname},         {"channelid", card.channelid}, {"tailno", card.tailno},
                 {"paytype", card.paytype},     {"channelstatus", card.channelstatus},
                 {"channelno", card.channelno}, {"singlelimitdesc", ""},       {"daylimitdesc", ""},
                 {"monthlimitdesc", ""}};
    // A card whose channel no longer appears in the fixture keeps empty limit texts.
    if (const json* bank = banks.bank(std::to_string(card.channelid)))
        for (const char* key : {"singlelimitdesc", "daylimitdesc", "monthlimitdesc"})
            item[key] = fnd::jsonString(*bank, key);
    return item;
}

// The card fields of the send and bind forms.
Refusal checkCard(const Banks& banks, const ServiceRequest& r) {
    // The checks run in this order and the first failure is answered, so a bad bank hides a bad
    // number.
    if (!banks.bank(r.param("channelid"))) return failReply(r.path, kBankNotSupported, "暂不支持该银行");
    if (!isCardNumber(r.param("depositaccount"))) return failReply(r.path, kBadCardNumber, "请输入正确的银行卡号");
    if (!isMobileNumber(r.param("mobileno"))) return failReply(r.path, kBadPhone, "请输入正确的手机号");
    return std::nullopt;
}

// Scans every user's cards, so a number can be bound to only one account.
bool cardBound(const ServiceState& state, const std::string& cardNo) {
    for (const User& u : state.users())
        for (const BankCard& c : u.bankCards)
            if (c.cardNo == cardNo) return true;
    return false;
}

ServiceReply myBankList(ServiceState& state, const Banks& banks, const ServiceRequest& r) {
    auto lock = state.lock();
    Refusal refusal;
    // On failure sessionUser leaves the reply to give in refusal.
    User* user = sessionUser(state, r, refusal);
    if (!user) return *refusal;
    // "all" 1: every card; otherwise those whose channel is open.
    const bool all = r.param("all") == "1";
    json list = json::array();
    for (const BankCard& card : user->bankCards)
        if (all || card.channelstatus == 1) list.push_back(cardItem(card, banks));
    return okReply(r.path, {{"list", list}});
}

// Needs no session or lock: it reads only the fixture, which never changes after it is read.
ServiceReply ownership(const Banks& banks, const ServiceRequest& r) {
    const std::string number = r.param("depositaccount");
    if (!isCardNumber(number)) return failReply(r.path, kBadCardNumber, "请输入正确的银行卡号");
    std::string region = kDefaultRegion;
    for (const auto& entry : banks.prefixes)
        if (const std::string prefix = fnd::jsonString(entry, "prefix"); !prefix.empty() && number.rfind(prefix, 0) == 0)
            region = fnd::jsonString(entry, "regionname");
    return okReply(r.path, {{"regionname", region}});
}

ServiceReply sendVerification(ServiceState& state, const Banks& banks, const ServiceRequest& r) {
    auto lock = state.lock();
    Refusal refusal;
    if (!sessionUser(state, r, refusal)) return *refusal;
    if (auto no = checkCard(banks, r)) return *no;
    // A code is recorded for the phone only after the session and the card fields pass.
    state.recordSMSCode(r.param("mobileno"), kCodeBankCard);
    return okReply(r.path);
}

ServiceReply addBank(ServiceState& state, const Banks& banks, const ServiceRequest& r, User* user) {
    // Certification, card fields, duplicate number, then the SMS code: the code is spent only once
    // every check has passed, so a refused bind leaves it usable.
    if (!user->isCertified()) return failReply(r.path, kNotCertified, "请先完成实名认证");
    if (auto no = checkCard(banks, r)) return *no;
    const std::string number = r.param("depositaccount");
    if (cardBound(state, number)) return failReply(r.path, kCardBound, "该银行卡已绑定");
    const std::string phone = r.param("mobileno");
    if (!state.checkSMSCode(phone, kCodeBankCard, r.param("validcode")))
        return failReply(r.path, kWrongCode, "验证码错误");
    state.spendSMSCode(phone, kCodeBankCard);
    // checkCard has already found this channelid, so the bank is not null here.
    const json& bank = *banks.bank(r.param("channelid"));
    BankCard card;
    card.sname = fnd::jsonString(bank, "sname");
    card.channelid = static_cast<long>(fnd::jsonInteger(bank, "channelid"));
    card.channelno = fnd::jsonString(bank, "channelno");
    card.cardNo = number;
    // The last four digits; the number has at least 15, so the substring never starts before the
    // beginning.
    card.tailno = number.substr(number.size() - 4);
    card.paytype = "快捷支付";
    // A new card is open, so it shows in the default card list without "all".
    card.channelstatus = 1;
    card.phone = phone;
    user->bankCards.push_back(std::move(card));
    return okReply(r.path);
}

// The static file, with the logos as full addresses on the service's origin.
ServiceReply bankConfig(const Banks& banks, const std::string& origin) {
    // Works on a copy so the fixture keeps its relative icon paths; only names starting with "/"
    // get the origin.
    json entries = banks.bankConfig;
    for (auto& entry : entries)
        if (const std::string icon = fnd::jsonString(entry, "iconName"); !icon.empty() && icon.front() == '/')
            entry["iconName"] = origin + icon;
    return ServiceReply::json({{"resultCode", 0}, {"msg", "成功"}, {"data", entries}});
}

ServiceReply agreementPage(const char* bank) {
    const std::string title = std::string(bank) + "快捷支付业务服务协议";
    return ServiceReply::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                  "</title></head><body><h1>" + title + "</h1></body></html>",
                              "text/html;charset=UTF-8");
}

} // namespace

void registerBankEndpoints(Service& service) {
    ServiceState& state = service.state();
    // Read once at registration and shared, read-only, by every route of this family.
    auto banks = std::make_shared<const Banks>(readFixture(state.resourceDir() + "/banks.json"));
    service.route("POST", kMyBankListPath,
                  [&state, banks](const ServiceRequest& r) { return myBankList(state, *banks, r); });
    service.route("POST", kBankListPath,
                  [banks](const ServiceRequest& r) { return okReply(r.path, {{"quick", banks->banks}}); });
    service.route("POST", kRegionListPath, [banks](const ServiceRequest& r) {
        // Regions are keyed by channelid; an unknown channel answers an empty list.
        const json* list = fnd::jsonArray(banks->regions, r.param("channelid"));
        return okReply(r.path, {{"list", list ? *list : json::array()}});
    });
    service.route("POST", kOwnershipPath, [banks](const ServiceRequest& r) { return ownership(*banks, r); });
    service.route("POST", kSendVerificationPath,
                  [&state, banks](const ServiceRequest& r) { return sendVerification(state, *banks, r); });
    service.route("POST", kAddBankPath, [&state, banks](const ServiceRequest& r) {
        // addBank receives the user that runForm resolves for the request.
        return runForm(state, r, true, [banks](ServiceState& s, const ServiceRequest& request, User* user) {
            return addBank(s, *banks, request, user);
        });
    });
    Service* origin = &service;
    service.route("GET", kBankConfigPath,
                  [banks, origin](const ServiceRequest&) { return bankConfig(*banks, origin->baseURL()); });
    // One GET route per agreement; each lambda holds the bank name for its page title.
    for (const auto& agreement : kAgreements)
        service.route("GET", agreement.path, [bank = agreement.bank](const ServiceRequest&) { return agreementPage(bank); });
}

} // namespace svc
