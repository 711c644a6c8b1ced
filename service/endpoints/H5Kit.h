#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceRequest.h"

// What the stand-in's H5 pages share: the page frame (viewport, style, the
// page script's helpers), the page's own session cookie, amounts in cents
// and the run of a money form.
namespace svc {

class Service;
class ServiceState;
struct BankCard;
struct Order;
struct User;

// Result codes of the pages' own requests.
constexpr int kPageNoSession = -401;
constexpr int kPageRefused = 3001;        // a rule of the product or the wallet
constexpr int kPageSubmitted = 3002;      // the page view's submit was spent
constexpr int kPageExpired = 3003;        // unknown or old submit token
constexpr int kPageLocked = 3004;         // trade password wrong too often
constexpr int kPageBadAmount = 3005;
constexpr int kPageBadCard = 3006;
constexpr int kPageNotCertified = 3007;
constexpr int kPageNoTradePassword = 3008;
constexpr int kPageWrongPassword = 2010;

constexpr const char* kPageCookie = "H5SESSION";

std::string escapeHTML(const std::string& text);
// Cents as yuan with thousands separators: 120000000 -> "1,200,000.00".
std::string money(long long cents);
// Cents as the lists give yuan: 12000000 -> "120000.00".
std::string plainYuan(long long cents);
long long centsOf(double yuan);
// "120000.00" -> 12000000; none for anything else.
std::optional<long long> centsOfText(const std::string& text);

// A whole mobile page: viewport, style, helpers, the body and its script.
ServiceReply h5Document(const std::string& title, const std::string& body, const std::string& script = {});

// Who looks at a page: the client's session fields on the page load open a
// page session (its cookie goes with the reply), else the page's cookie.
struct PageViewer {
    User* user = nullptr;
    std::string loginToken;
    std::string pageSession;
    std::string setCookie;  // the Set-Cookie value for a new page session
};
// Call under the state's lock. `fromFields`: the request may carry the session fields.
PageViewer pageViewer(Service& service, const ServiceRequest& request, bool fromFields);
// A post of a money form from anywhere but the API origin's own pages (its
// "Origin", else its "Referer"): 403.
std::optional<ServiceReply> refuseOtherOrigins(Service& service, const ServiceRequest& request);
// The reply with the viewer's new cookie, when one was opened.
ServiceReply withViewerCookie(ServiceReply reply, const PageViewer& viewer);

// 7.2 -> "7.20%".
std::string percentText(double value);
// A rate as the product cards show it: "7.20%", with the added rate small ("+1.5%").
std::string rateHTML(const std::string& interest, const std::string& added);

// The notes a page shows instead of its form.
std::string noteHTML(const std::string& heading, const std::string& text);
std::string loginNote();
std::string certificationNote();

// The user's cards that can pay now (open payment channel).
std::vector<const BankCard*> payingCards(const User& user);
// The card choice of a form: radio rows, the first card chosen. A payment
// lists the cards that can pay, with their channel; a payout every card it
// can go to, by bank and number.
std::string cardChoices(const User& user, const std::string& caption, bool payout = false);

// A money form: the page view's token, the amount, the card, the trade
// password and the button; it posts to `submitPath` from the page itself.
struct MoneyFormText {
    std::string amount;  // label and placeholder: "购买金额"
    std::string note;    // the rule under the amount
    std::string cards;   // the card caption
    std::string button;  // "确认购买"
    bool payout = false; // money goes to the card (withdrawal), not from it
};
std::string moneyFormHTML(const User& user, const std::string& token, const std::string& submitPath,
                          const MoneyFormText& text);

// Amounts as typed in a page.
enum class AmountProblem { None, Empty, NotNumber, NotPositive, NotWhole, TooManyDecimals, TooLarge };
struct Amount {
    AmountProblem problem = AmountProblem::None;
    long long cents = 0;
};
Amount parseAmount(const std::string& text, bool wholeYuan);
// The page's message for a problem; `what` names the amount ("购买金额").
std::string amountMessage(AmountProblem problem, const std::string& what);

// A money form's submit: the page session, certification, the page view's
// token, the lock, the amount, the card and the trade password, in that
// order; then `limit` (a refusal text or none) before the password and
// `effect` after it, which books the order.
struct MoneyForm {
    std::string form;  // the submit token's form
    std::string what;  // "购买金额"
    bool wholeYuan = false;
    bool payout = false;  // to the card: any bound card, its payment channel aside
    long long minimumCents = 0;
    std::function<std::optional<std::string>(const User&, const std::string& subject, long long cents)> limit;
    std::function<const Order&(User&, const std::string& subject, long long cents, const BankCard& card)> effect;
    std::function<std::string(const Order&)> resultPath;
};
ServiceReply runMoneyForm(Service& service, const ServiceRequest& request, const MoneyForm& form);

// The submit token of a page view for this viewer.
std::string issuePageToken(ServiceState& state, const PageViewer& viewer, const std::string& form,
                           const std::string& subject);

// A form page's view as its reloads see it: the view's token rides in a
// cookie of the page's own path, so a reload (the retry of a page that died
// while its submit was out) is the same view. Its form keeps the token while
// it is unspent; once spent, the page shows the order it booked instead of a
// new form, and the next load is a new view. Call under the state's lock.
struct FormView {
    std::string token;
    const Order* booked = nullptr;
    std::string setCookie;
};
FormView formView(Service& service, const ServiceRequest& request, const PageViewer& viewer, const std::string& form,
                  const std::string& subject);
// The reply with the view's cookie (and the viewer's new one).
ServiceReply withFormView(ServiceReply reply, const PageViewer& viewer, const FormView& view);

} // namespace svc
