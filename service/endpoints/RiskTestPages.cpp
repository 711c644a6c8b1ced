// The risk test: ten questions, the level worked out and kept by the
// stand-in (the account overview then answers it), and its result page.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

constexpr const char* kSubmitPath = "/m/risktest/submit.do";
constexpr const char* kResultPath = "/m/risktest/result.do";
// An answer's points are its letter's position plus one (A=1 … D=4); the page and submit both
// index this array.
constexpr const char* kOptionLetters[] = {"A", "B", "C", "D"};

// Returns the catalogue's "riskQuestions" array, or a static empty array when it is missing or not
// an array. With none, the page shows no questions and submit stores a score of 0.
const nlohmann::json& questions(const Catalogue& catalogue) {
    static const nlohmann::json kNone = nlohmann::json::array();
    auto it = catalogue.trading().find("riskQuestions");
    return it != catalogue.trading().end() && it->is_array() ? *it : kNone;
}

// Walks "riskLevels" in array order, taking each entry's level and description and stopping at the
// first whose upTo is at least the score. Levels with upTo 15, 25 and 40 give the second entry for
// a score of 20. A score above every upTo keeps the last entry. With no level list the result has
// level 0 and an empty description.
RiskResult levelOf(const Catalogue& catalogue, int score) {
    RiskResult result{0, {}, score};
    auto levels = catalogue.trading().find("riskLevels");
    if (levels == catalogue.trading().end() || !levels->is_array()) return result;
    for (const auto& l : *levels) {
        result.level = static_cast<int>(fnd::jsonInteger(l, "level"));
        result.description = fnd::jsonString(l, "description");
        if (score <= fnd::jsonInteger(l, "upTo")) break;
    }
    return result;
}

// The result page reads "from"; only "robo" changes its button.
std::string riskResultPath(const std::string& from) { return std::string(kResultPath) + "?from=" + from; }

// Needs a logged-in viewer. The level shown comes from the ledger's own result first, else from
// the fixture. The page token is issued for form "risk" with `from` as its subject, and submit
// later builds its "next" link from that subject.
ServiceReply testPage(Service& service, const Catalogue& catalogue, const ServiceRequest& r, const std::string& from) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    if (!viewer.user) return withViewerCookie(h5Document("风险测评", loginNote()), viewer);
    std::string body = "<div class=\"card\"><h1>风险承受能力测评</h1><p class=\"muted\">请根据您的实际情况回答以下10个问题，"
                       "测评结果将作为您选择理财产品的参考。</p>";
    const RiskResult* current = state.ledger().risk(viewer.user->userId);
    const std::string level = current ? current->description : catalogue.fixtureRiskLevel(viewer.user->userId);
    if (!level.empty()) body += "<p>您当前的风险承受能力：<b>" + escapeHTML(level) + "</b></p>";
    body += "</div><form id=\"risk\" onsubmit=\"return submitForm(this, '" + std::string(kSubmitPath) +
            "')\"><input type=\"hidden\" name=\"token\" value=\"" + issuePageToken(state, viewer, "risk", from) + "\">";
    // Questions are numbered from 1 and named q1, q2 …, the same names submit reads.
    int number = 0;
    for (const auto& q : questions(catalogue)) {
        ++number;
        const std::string name = "q" + std::to_string(number);
        body += "<div class=\"card\"><div class=\"question\">" + std::to_string(number) + ". " +
                escapeHTML(fnd::jsonString(q, "text")) + "</div>";
        int option = 0;
        if (const auto* options = fnd::jsonArray(q, "options"))
            for (const auto& o : *options) {
                // Only four letters exist, so any option past the fourth is not rendered.
                if (option >= 4) break;
                const std::string letter = kOptionLetters[option++];
                body += "<label class=\"choice\"><input type=\"radio\" name=\"" + name + "\" value=\"" + letter + "\">" +
                        letter + ". " + escapeHTML(o.is_string() ? o.get<std::string>() : std::string()) + "</label>";
            }
        body += "</div>";
    }
    body += "<div id=\"message\" class=\"message\" role=\"alert\"></div>"
            "<div class=\"actions\"><button class=\"primary\" type=\"submit\">提交测评</button></div></form>";
    return withViewerCookie(h5Document("风险测评", body), viewer);
}

ServiceReply submit(Service& service, const Catalogue& catalogue, const ServiceRequest& r) {
    // The origin check comes before the lock and the session lookup.
    if (auto refused = refuseOtherOrigins(service, r)) return *refused;
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, false);
    if (!viewer.user) return failReply(r.path, kPageNoSession, "登录已失效，请重新登录");
    const std::optional<SubmitToken> token = state.ledger().submitToken(r.param("token"), viewer.loginToken);
    // A token already spent (it has an orderNo) is answered as a repeat, with the result link.
    // This check comes before the expiry check, so a resubmit after success still gets "next" even
    // once the token has expired.
    if (token && token->form == "risk" && !token->orderNo.empty())
        return failReply(r.path, kPageSubmitted, "测评已提交，请勿重复提交", {{"next", riskResultPath(token->subject)}});
    if (!token || token->form != "risk" || token->expires <= state.now())
        return failReply(r.path, kPageExpired, "页面已过期，请返回后重新进入");
    // Sums each answer's points. Ten answers of "B" score 20. A missing or unknown answer stops
    // with that question's number, and nothing is stored or spent.
    int score = 0;
    const size_t count = questions(catalogue).size();
    for (size_t i = 1; i <= count; ++i) {
        const std::string answer = r.param("q" + std::to_string(i));
        int points = 0;
        for (int k = 0; k < 4; ++k)
            if (answer == kOptionLetters[k]) points = k + 1;
        if (points == 0) return failReply(r.path, kPageBadAmount, "请回答第" + std::to_string(i) + "题");
        score += points;
    }
    // The level is stored before the token is spent; both happen under the same lock.
    state.ledger().setRisk(viewer.user->userId, levelOf(catalogue, score));
    state.ledger().spendSubmitToken(r.param("token"), token->expires, "risk", state.now());
    return okReply(r.path, {{"next", riskResultPath(token->subject)}});
}

ServiceReply riskResultPage(Service& service, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    if (!viewer.user) return withViewerCookie(h5Document("测评结果", loginNote()), viewer);
    const RiskResult* risk = state.ledger().risk(viewer.user->userId);
    std::string body;
    if (!risk) {
        body = "<div class=\"note\"><h2>尚未测评</h2><p>完成风险测评后即可查看结果。</p>"
               "<div class=\"actions\"><a class=\"primary\" href=\"/m/risktest/risktest_range.do\">开始测评</a></div></div>";
    } else {
        // The "开始智能投资" button for "robo", otherwise "完成".
        const bool robo = r.param("from") == "robo";
        body = "<div class=\"done card\"><div class=\"mark\">✓</div><p class=\"muted\">您的风险承受能力</p><h1 id=\"level\">" +
               escapeHTML(risk->description) + "</h1><p class=\"muted\">测评得分 " + std::to_string(risk->score) +
               "</p></div><div class=\"actions\">" +
               (robo ? "<a class=\"primary\" href=\"#\" onclick=\"return toNative('fintech')\">开始智能投资</a>"
                     : "<a class=\"primary\" href=\"#\" onclick=\"return leavePages()\">完成</a>") +
               "<a class=\"secondary\" href=\"/m/risktest/risktest_range.do\">重新测评</a></div>";
    }
    return withViewerCookie(h5Document("测评结果", body), viewer);
}

} // namespace

void registerRiskTestPageEndpoints(Service& service) {
    auto catalogue = service.catalogue();
    Service* s = &service;
    service.route("GET", "/m/risktest/risktest_range.do",
                  [s, catalogue](const ServiceRequest& r) { return testPage(*s, *catalogue, r, "personal"); });
    service.route("GET", "/m/fintech/risk_init.do",
                  [s, catalogue](const ServiceRequest& r) { return testPage(*s, *catalogue, r, "robo"); });
    service.route("POST", kSubmitPath, [s, catalogue](const ServiceRequest& r) { return submit(*s, *catalogue, r); });
    service.route("GET", kResultPath, [s](const ServiceRequest& r) { return riskResultPage(*s, r); });
}

} // namespace svc
