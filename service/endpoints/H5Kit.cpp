/*
 * Builds the mobile HTML pages served by the API host and runs their money forms. h5Document wraps
 * each body in one frame with the shared style and script helpers, and the formatting functions
 * turn cents and rates into display text. pageViewer works out who is viewing, either from the
 * client's session fields (it then opens a page session and sets its cookie) or from that cookie
 * alone. formView keeps one submit token per page view in a cookie scoped to the page's path, and
 * moneyFormHTML renders a form that posts that token through submitForm. runMoneyForm checks the
 * origin, viewer, token, amount, card and trade password under the state's lock, books the order
 * through the form's effect, and then spends the token.
 */
#include "service/endpoints/H5Kit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"

namespace svc {

namespace {

// Twelve digits of yuan at most: the amount in cents fits a long long with room.
constexpr long long kMaxAmountYuan = 999'999'999'999;
// A card is chosen by its position among the user's few cards.
constexpr long long kMaxCardIndex = 999;

// Inlined into every page by h5Document; the classes message/shown and button.primary are the ones
// the helper script toggles and moneyFormHTML emits, so a class renamed here must be renamed there
// too.
constexpr const char* kStyle = R"CSS(
* { box-sizing: border-box; }
body { margin: 0; background: #f2f2f2; color: #333; font: 15px/1.5 "PingFang SC", "WenQuanYi Micro Hei", sans-serif;
       -webkit-text-size-adjust: 100%; }
h1 { font-size: 18px; margin: 0 0 6px; }
h2 { font-size: 16px; margin: 0 0 8px; }
.card { background: #fff; margin: 10px 0; padding: 14px 16px; }
.rate { color: #fc6368; font-size: 30px; line-height: 1.2; }
.rate small { font-size: 15px; }
.facts { display: flex; justify-content: space-between; color: #999; font-size: 13px; margin-top: 8px; }
.facts b { display: block; color: #333; font-size: 15px; font-weight: normal; }
.row { display: flex; justify-content: space-between; padding: 8px 0; border-bottom: 1px solid #eee; }
.row:last-child { border-bottom: 0; }
.muted { color: #999; font-size: 13px; }
label.field { display: block; color: #666; font-size: 13px; margin: 10px 0 4px; }
input[type=text], input[type=password] { width: 100%; height: 44px; padding: 0 12px; font-size: 16px;
       border: 1px solid #ddd; border-radius: 4px; background: #fff; }
.choice { display: flex; align-items: center; padding: 10px 0; border-bottom: 1px solid #eee; }
.choice input { margin-right: 10px; }
.message { display: none; margin: 10px 16px; padding: 10px 12px; border-radius: 4px; background: #fff0f0;
           color: #e0383e; font-size: 14px; }
.message.shown { display: block; }
.actions { padding: 6px 16px 24px; }
/* Inside a card the card's own padding insets them already. */
.card .message { margin: 10px 0; }
.card .actions { padding: 6px 0 10px; }
button.primary, a.primary { display: block; width: 100%; height: 46px; border: 0; border-radius: 4px;
       background: #fc6368; color: #fff; font-size: 17px; text-align: center; line-height: 46px; text-decoration: none; }
button.primary:disabled { background: #ccc; }
a.secondary { display: block; text-align: center; margin-top: 14px; color: #fc6368; text-decoration: none; }
.done { text-align: center; padding: 30px 16px; }
.done .mark { width: 60px; height: 60px; margin: 0 auto 12px; border-radius: 30px; background: #fc6368;
       color: #fff; font-size: 36px; line-height: 60px; }
.note { text-align: center; padding: 40px 16px; color: #666; }
.question { margin-bottom: 4px; }
/* A short phone (320x568 leaves about 500 points under the bar): tighter
   spacing, so a form with its message still shows its button. */
@media (max-height: 560px) {
  .card { margin: 8px 0; padding: 10px 16px; }
  .rate { font-size: 26px; }
  label.field { margin: 6px 0 2px; }
  input[type=text], input[type=password] { height: 40px; }
  .card p.muted { margin: 4px 0; }
  .choice { padding: 7px 0; }
  .card .message { margin: 6px 0; padding: 6px 10px; }
  .card .actions { padding: 4px 0 6px; }
}
)CSS";

// submitForm returns false to cancel the browser's own submit and posts the fields url-encoded
// instead. formFields skips unchecked radios, so only the chosen card index is sent. A reply of 0
// or 3002 (kPageSubmitted) with data.next moves on with location.replace, which keeps the spent
// form out of history. 2010 and 3004 clear the password field, and 3002 and 3004 keep the button
// disabled. When the bridge object is absent, toNative and leavePages fall back to history.back.
constexpr const char* kHelpers = R"JS(
function $(id) { return document.getElementById(id); }
function showMessage(text) {
  var m = $('message');
  if (!m) return;
  m.textContent = text || '';
  m.className = text ? 'message shown' : 'message';
}
function formFields(form) {
  var out = {}, inputs = form.querySelectorAll('input');
  for (var i = 0; i < inputs.length; ++i) {
    var e = inputs[i];
    if (!e.name || ((e.type === 'radio' || e.type === 'checkbox') && !e.checked)) continue;
    out[e.name] = e.value;
  }
  return out;
}
function post(path, data, done) {
  var x = new XMLHttpRequest(), parts = [];
  for (var k in data) parts.push(encodeURIComponent(k) + '=' + encodeURIComponent(data[k]));
  x.open('POST', path, true);
  x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded; charset=UTF-8');
  x.onload = function () {
    var reply = null;
    try { reply = JSON.parse(x.responseText); } catch (e) {}
    done(reply);
  };
  x.onerror = function () { done(null); };
  x.send(parts.join('&'));
}
// One submit at a time: the button stays off until the answer came.
function submitForm(form, path) {
  var button = form.querySelector('button.primary');
  if (!button || button.disabled) return false;
  button.disabled = true;
  showMessage('');
  post(path, formFields(form), function (r) {
    // Done, now or by an earlier send of this view: its order shows.
    if (r && (r.retcode === 0 || r.retcode === 3002) && r.data && r.data.next) { location.replace(r.data.next); return; }
    showMessage(r && r.msg ? r.msg : '网络异常，请稍后重试');
    var password = form.querySelector('input[type=password]');
    if (password && r && (r.retcode === 2010 || r.retcode === 3004)) password.value = '';
    button.disabled = !!(r && (r.retcode === 3002 || r.retcode === 3004));
  });
  return false;
}
function toNative(target) {
  if (window.QVMZoqApp && QVMZoqApp.jsCallNative) QVMZoqApp.jsCallNative(205, JSON.stringify({ target: target }));
  else history.back();
  return false;
}
function leavePages() {
  if (window.QVMZoqApp && QVMZoqApp.jsCallNative) QVMZoqApp.jsCallNative(206);
  else history.back();
  return false;
}
)JS";

// Bank name plus tail number in full-width parentheses; callers escape the result.
std::string cardLabel(const BankCard& card) { return card.sname + "（尾号" + card.tailno + "）"; }

// rfind at position 0 only matches a prefix; the result decides whether cookies get Secure, which
// a plain-http client would never send back.
bool secureOrigin(Service& service) { return service.baseURL().rfind("https:", 0) == 0; }

// Holds the page view's submit token; formView scopes it to the page's own path.
constexpr const char* kFormViewCookie = "H5VIEW";

} // namespace

// Works byte by byte, so UTF-8 sequences pass unchanged, since none of their bytes equal these
// ASCII characters; covers text content and both kinds of quoted attribute.
std::string escapeHTML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string money(long long cents) {
    const bool negative = cents < 0;
    // Negates in unsigned arithmetic, so LLONG_MIN becomes 2^63 instead of overflowing a signed
    // negation.
    const unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    std::string whole = std::to_string(value / 100);
    // Inserts from the right so earlier positions stay valid: "1200000" gets a comma at 4, giving
    // "1200,000", then at 1, giving "1,200,000".
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
    char fraction[8];
    // The largest result, ".99" plus its terminator, fits the eight bytes.
    std::snprintf(fraction, sizeof fraction, ".%02llu", value % 100);
    return (negative ? "-" : "") + whole + fraction;
}

std::string plainYuan(long long cents) {
    char text[40];
    // The sign is written separately: -1505 gives "-15.05", whereas printing -1505/100 and
    // -1505%100 would give "-15.-5".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100, std::llabs(cents) % 100);
    return text;
}

// Rounds to the nearest cent rather than truncating: 0.29*100 is 28.999999999999996 in double and
// yields 29, not 28.
long long centsOf(double yuan) { return std::llround(yuan * 100); }

std::optional<long long> centsOfText(const std::string& text) {
    // Applies the page rules with decimals allowed: surrounding blanks are trimmed, at most two
    // decimals, at most twelve digits of yuan, so "1.234" gives none.
    const Amount a = parseAmount(text, false);
    if (a.problem == AmountProblem::None) return a.cents;
    // Zero is a quota too (sold out), a negative one is not.
    if (a.problem == AmountProblem::NotPositive && text.find('-') == std::string::npos) return 0;
    return std::nullopt;
}

// The title is escaped, but body and script are inserted as given, so callers must escape their
// own text. The helpers come before the page script, so that script can call $, post and
// submitForm.
ServiceReply h5Document(const std::string& title, const std::string& body, const std::string& script) {
    std::string html =
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no\">"
        "<title>" + escapeHTML(title) + "</title><style>" + kStyle + "</style><script>" + kHelpers + script +
        "</script></head><body>" + body + "</body></html>";
    ServiceReply reply = ServiceReply::text(html, "text/html;charset=UTF-8");
    // Each view gets its own submit token: never from a cache.
    reply.headers.push_back({"Cache-Control", "no-store"});
    // Never inside another site's frame.
    reply.headers.push_back({"Content-Security-Policy", "frame-ancestors 'none'"});
    // The older header, for web views that ignore frame-ancestors.
    reply.headers.push_back({"X-Frame-Options", "DENY"});
    return reply;
}

// Returns an empty viewer (null user) whenever neither path yields a live session; callers test
// viewer.user.
PageViewer pageViewer(Service& service, const ServiceRequest& r, bool fromFields) {
    ServiceState& state = service.state();
    PageViewer viewer;
    const double now = state.now();
    const std::string cookie = r.cookie(kPageCookie);
    // The fields path only runs when asked for and when an accessToken header is present; a failed
    // authentication falls through to the cookie path.
    if (fromFields && !r.header("accessToken").empty()) {
        const Auth auth = state.authenticate(r);
        Session* session = auth.code == 0 ? state.sessionByAccessToken(r.header("accessToken")) : nullptr;
        // The assignment inside the condition sets viewer.user; a missing user also falls through
        // to the cookie.
        if (session && (viewer.user = state.userById(auth.userId))) {
            viewer.loginToken = session->loginToken;
            // The login's page session while these fields hold; another login's cookie is replaced.
            viewer.pageSession = state.ledger().openPageSession(auth.userId, session->loginToken,
                                                                session->accessToken, session->purse, now);
            // The browser already holds this page session, so no Set-Cookie is sent again.
            if (cookie == viewer.pageSession) return viewer;
            // Host-only (no Domain): the API host alone gets it back; scripts never see it.
            viewer.setCookie = std::string(kPageCookie) + "=" + viewer.pageSession +
                               "; Path=/; HttpOnly; SameSite=Strict" + (secureOrigin(service) ? "; Secure" : "");
            return viewer;
        }
    }
    // A page session the ledger no longer knows, or one expired at `now`, ends here.
    const PageSession* page = cookie.empty() ? nullptr : state.ledger().pageSession(cookie, now);
    if (!page) return {};
    // The page session ends with the session fields it came from: expired,
    // refreshed away or with their login.
    const Session* session = state.sessionByLoginToken(page->userId, page->loginToken);
    // The access token and purse must still equal those recorded when the page session opened, and
    // neither may have expired; a refresh of either therefore logs the page out.
    if (!session || session->accessToken != page->accessToken || session->accessExpires <= now ||
        session->purse != page->purse || session->purseExpires <= now)
        return {};
    viewer.user = state.userById(page->userId);
    if (!viewer.user) return {};
    viewer.loginToken = page->loginToken;
    viewer.pageSession = cookie;
    return viewer;
}

// A request with neither header is refused. When Origin is present, Referer is never consulted.
std::optional<ServiceReply> refuseOtherOrigins(Service& service, const ServiceRequest& r) {
    // Ports of one host share cookies: only the API origin's own pages may post.
    const std::string own = service.baseURL();
    const std::string origin = r.header("Origin");
    if (!origin.empty()) {
        if (origin == own) return std::nullopt;
    } else {
        const std::string referer = r.header("Referer");
        // After the prefix, the next character must be '/' or the end, so a Referer host that
        // merely begins with the base host (the base plus ".other") is refused.
        if (referer.rfind(own, 0) == 0 && (referer.size() == own.size() || referer[own.size()] == '/'))
            return std::nullopt;
    }
    return ServiceReply::json({{"status", 403}, {"error", "cross-origin post"}, {"path", r.path}}, 403);
}

// The cookie goes only when pageViewer opened or replaced a page session.
ServiceReply withViewerCookie(ServiceReply reply, const PageViewer& viewer) {
    if (!viewer.setCookie.empty()) reply.headers.push_back({"Set-Cookie", viewer.setCookie});
    return reply;
}

// Two decimals with a literal percent sign: 7.2 gives "7.20%".
std::string percentText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

std::string rateHTML(const std::string& interest, const std::string& added) {
    std::string rate = escapeHTML(interest) + "%";
    // The added rate is hidden only for an empty string, "0" or "0.00"; any other text, "0.0"
    // included, is shown.
    if (!added.empty() && added != "0" && added != "0.00") rate += "<small>+" + escapeHTML(added) + "%</small>";
    return rate;
}

std::string noteHTML(const std::string& heading, const std::string& text) {
    return "<div class=\"note\"><h2>" + escapeHTML(heading) + "</h2><p>" + escapeHTML(text) + "</p></div>";
}

// The link targets are routes the client intercepts for its own login and real-name screens.
std::string loginNote() {
    return "<div class=\"note\"><h2>请先登录</h2><p>登录后才能继续操作。</p>"
           "<div class=\"actions\"><a class=\"primary\" href=\"/m/user/login.do\">去登录</a></div></div>";
}

std::string certificationNote() {
    return "<div class=\"note\"><h2>请先完成实名认证</h2><p>为保障资金安全，交易前需要完成实名认证。</p>"
           "<div class=\"actions\"><a class=\"primary\" href=\"/m/user/cert.do\">去认证</a></div></div>";
}

std::vector<const BankCard*> payingCards(const User& user) {
    std::vector<const BankCard*> out;
    for (const auto& card : user.bankCards)
        if (card.channelstatus == 1) out.push_back(&card);
    return out;
}

std::string cardChoices(const User& user, const std::string& caption, bool payout) {
    std::string html = "<label class=\"field\">" + escapeHTML(caption) + "</label>";
    bool first = true;
    for (size_t i = 0; i < user.bankCards.size(); ++i) {
        const BankCard& card = user.bankCards[i];
        if (!payout && card.channelstatus != 1) continue;
        // The value is the card's index in the full user.bankCards, not in the filtered list, so
        // runMoneyForm's index lookup matches even when cards are skipped.
        html += "<label class=\"choice\"><input type=\"radio\" name=\"card\" value=\"" + std::to_string(i) + "\"" +
                (first ? " checked" : "") + ">" + escapeHTML(cardLabel(card)) +
                (payout ? "" : " " + escapeHTML(card.paytype)) + "</label>";
        first = false;
    }
    // Still true means no card was listed.
    if (first) html += "<p class=\"muted\">暂无可用的银行卡，请先在“银行卡”中绑定。</p>";
    return html;
}

std::string moneyFormHTML(const User& user, const std::string& token, const std::string& submitPath,
                          const MoneyFormText& text) {
    // Only the texts are escaped; token and submitPath are written into the attribute and the
    // script call as given.
    return "<form id=\"pay\" class=\"card\" onsubmit=\"return submitForm(this, '" + submitPath + "')\">"
           "<input type=\"hidden\" name=\"token\" value=\"" + token + "\">"
           "<label class=\"field\" for=\"amount\">" + escapeHTML(text.amount) + "</label>"
           "<input id=\"amount\" name=\"amount\" type=\"text\" inputmode=\"decimal\" placeholder=\"" +
           escapeHTML(text.amount) + "\" autocomplete=\"off\"><p class=\"muted\">" + escapeHTML(text.note) + "</p>" +
           cardChoices(user, text.cards, text.payout) +
           "<label class=\"field\" for=\"password\">交易密码</label>"
           "<input id=\"password\" name=\"password\" type=\"password\" placeholder=\"交易密码\" autocomplete=\"off\">"
           "<div id=\"message\" class=\"message\" role=\"alert\"></div>"
           "<div class=\"actions\"><button class=\"primary\" type=\"submit\">" + escapeHTML(text.button) +
           "</button></div></form>";
}

// Checks run in this order: Empty, NotNumber, TooLarge, TooManyDecimals, NotPositive, NotWhole.
Amount parseAmount(const std::string& raw, bool wholeYuan) {
    size_t from = raw.find_first_not_of(" \t"), to = raw.find_last_not_of(" \t");
    // Only spaces and tabs are trimmed; an all-blank input counts as Empty.
    const std::string text = from == std::string::npos ? std::string() : raw.substr(from, to - from + 1);
    if (text.empty()) return {AmountProblem::Empty, 0};
    bool negative = text[0] == '-';
    const std::string digits = negative || text[0] == '+' ? text.substr(1) : text;
    const size_t dot = digits.find('.');
    const std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    auto allDigits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    // "5." and ".5" are NotNumber (empty fraction after a dot, empty whole part), and so is
    // "1.2.3", because its fraction "2.3" holds a dot.
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction) || (dot != std::string::npos && fraction.empty()))
        return {AmountProblem::NotNumber, 0};
    // When wholeNumber gives no value for the whole part within 0..kMaxAmountYuan, the amount is
    // TooLarge; at most 999999999999 yuan, times 100 still fits a long long.
    const auto yuan = wholeNumber(whole, 0, kMaxAmountYuan);
    if (!yuan) return {AmountProblem::TooLarge, 0};
    long long cents = yuan.value * 100;
    const bool fractional = fraction.find_first_not_of('0') != std::string::npos;
    if (!wholeYuan && fraction.size() > 2) return {AmountProblem::TooManyDecimals, 0};
    if (!wholeYuan && !fraction.empty())
        cents += wholeNumber(fraction, 0, 99).value * (fraction.size() == 1 ? 10 : 1);
    // In wholeYuan mode, "0.5" leaves cents at 0 but is fractional, so it reports NotWhole rather
    // than NotPositive. "12.00" passes as 1200, since zeros are not fractional, and "-3" is
    // NotPositive.
    if (negative || (cents == 0 && !(wholeYuan && fractional))) return {AmountProblem::NotPositive, 0};
    if (wholeYuan && fractional) return {AmountProblem::NotWhole, 0};
    return {AmountProblem::None, cents};
}

std::string amountMessage(AmountProblem problem, const std::string& what) {
    switch (problem) {
    case AmountProblem::None: return {};
    case AmountProblem::Empty: return "请输入" + what;
    case AmountProblem::NotNumber: return what + "只能填写数字";
    case AmountProblem::NotPositive: return what + "必须大于0";
    case AmountProblem::NotWhole: return what + "须为整数";
    case AmountProblem::TooManyDecimals: return what + "最多保留两位小数";
    case AmountProblem::TooLarge: return what + "超出上限";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string issuePageToken(ServiceState& state, const PageViewer& viewer, const std::string& form,
                           const std::string& subject) {
    // The token is bound to the login, the form and its subject; runMoneyForm later rejects it for
    // any other login or form.
    return state.ledger().issueSubmitToken(viewer.loginToken, form, subject, state.now());
}

FormView formView(Service& service, const ServiceRequest& r, const PageViewer& viewer, const std::string& form,
                  const std::string& subject) {
    ServiceState& state = service.state();
    FormView view;
    // Path is the request's own path, so the token cookie returns only to this page; deleting the
    // cookie later needs these same attributes.
    const std::string attributes =
        "; Path=" + r.path + "; HttpOnly; SameSite=Strict" + (secureOrigin(service) ? "; Secure" : "");
    const std::string kept = r.cookie(kFormViewCookie);
    const std::optional<SubmitToken> token =
        kept.empty() ? std::nullopt : state.ledger().submitToken(kept, viewer.loginToken);
    // A token for another form or subject is ignored and replaced.
    if (token && token->form == form && token->subject == subject) {
        // The token is spent and its order exists, so the page shows that order (view.token stays
        // empty) and the cookie is deleted, making the next load a fresh view.
        if (!token->orderNo.empty() && (view.booked = state.ledger().order(token->orderNo))) {
            view.setCookie = std::string(kFormViewCookie) + "=; Max-Age=0" + attributes;
            return view;
        }
        // An unspent, live token is reused without a Set-Cookie, so a reload posts the same token.
        if (token->orderNo.empty() && token->expires > state.now()) {
            view.token = kept;
            return view;
        }
    }
    // An expired token, or a spent one whose order is gone, also gets a new token.
    view.token = issuePageToken(state, viewer, form, subject);
    view.setCookie = std::string(kFormViewCookie) + "=" + view.token + attributes;
    return view;
}

ServiceReply withFormView(ServiceReply reply, const PageViewer& viewer, const FormView& view) {
    reply = withViewerCookie(std::move(reply), viewer);
    // Each cookie is its own Set-Cookie header, so both can go in one reply.
    if (!view.setCookie.empty()) reply.headers.push_back({"Set-Cookie", view.setCookie});
    return reply;
}

ServiceReply runMoneyForm(Service& service, const ServiceRequest& r, const MoneyForm& form) {
    // Checked before the lock, since it needs no state.
    if (auto refused = refuseOtherOrigins(service, r)) return *refused;
    ServiceState& state = service.state();
    // Held to the end, so the token check, the booking and the spend run without another request
    // in between.
    auto lock = state.lock();
    Ledger& ledger = state.ledger();
    const double now = state.now();
    // Only the page cookie identifies the viewer here, never the session fields.
    const PageViewer viewer = pageViewer(service, r, false);
    if (!viewer.user) return failReply(r.path, kPageNoSession, "登录已失效，请重新登录");
    User& user = *viewer.user;
    if (!user.isCertified()) return failReply(r.path, kPageNotCertified, "请先完成实名认证");

    const std::string tokenText = r.param("token");
    const std::optional<SubmitToken> token = ledger.submitToken(tokenText, viewer.loginToken);
    // Checked before expiry, so a spent token still leads the page to its order; submitForm treats
    // this code like success and follows next.
    if (token && token->form == form.form && !token->orderNo.empty()) {
        const Order* done = ledger.order(token->orderNo);
        return failReply(r.path, kPageSubmitted, "该笔交易已提交，请勿重复提交",
                         {{"orderNo", token->orderNo}, {"next", done ? form.resultPath(*done) : ""}});
    }
    if (!token || token->form != form.form || token->expires <= now)
        return failReply(r.path, kPageExpired, "页面已过期，请返回后重新进入");
    // The subject comes from the issued token, never from the posted fields.
    const std::string subject = token->subject;

    // A locked password is reported before any amount or card problem.
    if (ledger.tradePasswordLocked(user.userId, now))
        return failReply(r.path, kPageLocked, Ledger::tradePasswordLockMessage());

    const Amount amount = parseAmount(r.param("amount"), form.wholeYuan);
    if (amount.problem != AmountProblem::None)
        return failReply(r.path, kPageBadAmount, amountMessage(amount.problem, form.what));
    if (amount.cents < form.minimumCents)
        return failReply(r.path, kPageBadAmount, form.what + "不能低于" + money(form.minimumCents) + "元");
    // The form's own rule runs before the card and password checks.
    if (auto refused = form.limit(user, subject, amount.cents)) return failReply(r.path, kPageRefused, *refused);

    const BankCard* card = nullptr;
    // A missing, non-numeric or out-of-range index leaves card null.
    if (const auto index = wholeParam(r, "card", 0, kMaxCardIndex);
        index && static_cast<size_t>(index.value) < user.bankCards.size())
        card = &user.bankCards[static_cast<size_t>(index.value)];
    // Having no usable card at all takes precedence over "choose a card"; a payout accepts any
    // bound card.
    if (form.payout ? user.bankCards.empty() : payingCards(user).empty())
        return failReply(r.path, kPageBadCard, "请先绑定银行卡");
    if (!card) return failReply(r.path, kPageBadCard, "请选择银行卡");
    if (!form.payout && card->channelstatus != 1)
        return failReply(r.path, kPageBadCard, "该银行卡暂不支持支付，请选择其他银行卡");

    if (user.tradePasswordMD5.empty()) return failReply(r.path, kPageNoTradePassword, "请先设置交易密码");
    const std::string password = r.param("password");
    if (password.empty()) return failReply(r.path, kPageWrongPassword, "请输入交易密码");
    // The MD5 hex of the typed password is compared with the stored one; a wrong answer reports
    // the tries left.
    switch (ledger.checkTradePassword(user.userId, user.tradePasswordMD5, ServiceState::md5Hex(password), now)) {
    case TradePasswordCheck::Locked: return failReply(r.path, kPageLocked, Ledger::tradePasswordLockMessage());
    case TradePasswordCheck::Wrong:
        return failReply(r.path, kPageWrongPassword,
                         "交易密码错误，还可输入" + std::to_string(ledger.tradePasswordTriesLeft(user.userId)) + "次");
    case TradePasswordCheck::Right: break;
    }
    const Order& order = form.effect(user, subject, amount.cents, *card);
    // Recording the order number on the token makes any repost of this view return kPageSubmitted
    // with the order.
    ledger.spendSubmitToken(tokenText, token->expires, order.orderNo, now);
    return okReply(r.path, {{"orderNo", order.orderNo}, {"next", form.resultPath(order)}});
}

} // namespace svc
