/*
 * Covers the mapping of the asset summary JSON onto QVMAssetModel and the two asset requests: the
 * total-asset summary and the mine advert. AssetModelTest checks the key map and how each kind of
 * JSON value becomes an optional Amount. AssetRequestsTest uses the network client fixture to
 * check what is sent and what the callbacks receive. requestAd waits for the advert callback and
 * then settles, so a second call of the same callback would show in calls. settle waits for the
 * client's operation queue to empty before running the loop.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/assets/QVMAssetModel.h"
#include "service/endpoints/AdvertBoard.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "tests/core/network/ClientFixture.h"

namespace {

using nlohmann::json;
using Amount = QVMAssetModel::Amount;

TEST(AssetModelTest, TheKeyMapIsNinePairsOfDataKeys) {
    // The map has nine snake-case data keys in this order; the model's property names are not
    // keys.
    EXPECT_EQ(QVMAssetModel::keyMap().keys(),
              (std::vector<std::string>{"total", "total_income", "total_transit", "lastincome", "fund_total",
                                        "smv_total", "tpk_total", "fjq_total", "fintech_total"}));

    struct Case {
        const char* what;
        json data;
        // A pointer to member lets one loop check a different field for each case.
        Amount QVMAssetModel::*field;
        Amount expected;
    };
    const json full = {{"total", 56789.12},   {"total_income", 1234.56}, {"total_transit", 5000},
                       {"lastincome", 12.34}, {"fund_total", 20000},     {"smv_total", 10000},
                       {"tpk_total", 21789.12}, {"fjq_total", 3000},     {"fintech_total", 2000}};
    // fintech_total fills zndtTotal, and no key fills fmlcTotal. Numeric text is parsed, while
    // other text gives 0 rather than nothing. Null and arrays give nothing, and negatives are
    // kept.
    const std::vector<Case> cases = {
        {"total", full, &QVMAssetModel::total, 56789.12},
        {"total_income", full, &QVMAssetModel::totalIncome, 1234.56},
        {"total_transit", full, &QVMAssetModel::totalTransit, 5000},
        {"lastincome", full, &QVMAssetModel::lastIncome, 12.34},
        {"fund_total", full, &QVMAssetModel::fundTotal, 20000},
        {"smv_total", full, &QVMAssetModel::smvTotal, 10000},
        {"tpk_total", full, &QVMAssetModel::tpkTotal, 21789.12},
        {"fjq_total", full, &QVMAssetModel::fjqTotal, 3000},
        {"fintech_total into zndtTotal", full, &QVMAssetModel::zndtTotal, 2000},
        {"a missing key", {{"total", 1}}, &QVMAssetModel::lastIncome, std::nullopt},
        {"keys are case-sensitive", {{"Total", 1}}, &QVMAssetModel::total, std::nullopt},
        {"no key fills fmlcTotal", {{"fmlcTotal", 7}, {"fmlc_total", 7}}, &QVMAssetModel::fmlcTotal, std::nullopt},
        {"the property name is no key", {{"zndtTotal", 7}}, &QVMAssetModel::zndtTotal, std::nullopt},
        {"numeric text", {{"total", "12.5"}}, &QVMAssetModel::total, 12.5},
        {"text that is no number", {{"total", "abc"}}, &QVMAssetModel::total, 0},
        {"null", {{"total", nullptr}}, &QVMAssetModel::total, std::nullopt},
        {"an array", {{"total", json::array({1})}}, &QVMAssetModel::total, std::nullopt},
        {"a negative amount", {{"total", -5}}, &QVMAssetModel::total, -5},
    };
    for (const auto& c : cases) {
        auto model = QVMAssetModel::fromJSON(c.data);
        ASSERT_TRUE(model) << c.what;
        // (*model).*c.field reads the member that the case names.
        EXPECT_EQ((*model).*c.field, c.expected) << c.what;
    }
    // Shown as money, a missing or unusable figure reads "0.00".
    auto model = QVMAssetModel::fromJSON({{"total", "abc"}, {"resultCode", 5}});
    EXPECT_EQ(ext::doWithMoney(model->total.value_or(0)), "0.00");
    EXPECT_EQ(ext::doWithMoney(model->lastIncome.value_or(0)), "0.00");
    EXPECT_EQ(model->retCode, 0);  // the root model's pairs are not in the map
    // A JSON array yields no model at all.
    EXPECT_FALSE(QVMAssetModel::fromJSON(json::array()));
}

class AssetRequestsTest : public ClientTest {
protected:
    // Holds the last arguments the advert callback received and how many times it was called.
    struct Ad {
        std::optional<std::string> picurl, piclink;
        int calls = 0;
    };

    std::shared_ptr<Ad> requestAd() {
        // The result is shared with the callback, so it stays alive even if the callback runs
        // after requestAd returns.
        auto out = std::make_shared<Ad>();
        QVMAssetHandler::getMyAdWithBlock(
            [out](const std::optional<std::string>& picurl, const std::optional<std::string>& piclink) {
                out->picurl = picurl;
                out->piclink = piclink;
                ++out->calls;
            });
        EXPECT_TRUE(waitFor([&] { return out->calls > 0; }));
        settle();
        return out;
    }
    void setAdverts(const json& list) { svc::AdvertBoard::of(service())->setAdverts(QVMAdvertQuery::kMinePosition, list); }
    // Lets late callbacks arrive, so a second call would be counted.
    void settle() {
        waitFor([] { return QVMNetworkClient::sharedClient()->operationQueue()->operationCount() == 0; });
        runUntilIdle();
    }
    std::string origin() { return service().apiBase(); }
};

// The summary is a POST with an empty body and no parameters, and the parsed reply reaches the
// block as it came.
TEST_F(AssetRequestsTest, TheTotalAssetRequestSendsNoFieldsAndPassesTheAnswerOn) {
    logIn();
    auto out = std::make_shared<Result>();
    QVMAssetHandler::getTotalAssetWithBlock(collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(out->calls, 1);
    EXPECT_FALSE(out->error);
    EXPECT_EQ(out->reply["data"]["total"], 56789.12);
    EXPECT_EQ(out->reply["data"]["fintech_total"], 2000);
    auto sent = requests(QVMAssetHandler::kTotalAssetPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_TRUE(sent[0].body.empty()) << sent[0].body;
    EXPECT_TRUE(sent[0].params.empty());

    // A refusal arrives as (reply, error), unchanged.
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, 1234, 1, "暂不可用");
    out = std::make_shared<Result>();
    QVMAssetHandler::getTotalAssetWithBlock(collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(out->reply["retcode"], 1234);
    ASSERT_TRUE(out->error);
    EXPECT_EQ(out->error->code, 1234);
}

TEST_F(AssetRequestsTest, TheMineAdvertIsTheFirstPictureAndLinkOrNothing) {
    setAdverts(json::array({{{"picurl", "/zoq/static/advert/mine.png"}, {"piclink", "/m/demo/next.do"}},
                            {{"picurl", "/zoq/static/advert/banner_1.jpg"}, {"piclink", "/m/demo/index.do"}},
                            {{"picurl", "/zoq/static/advert/banner_2.jpg"}, {"piclink", "#"}}}));
    auto ad = requestAd();
    EXPECT_EQ(ad->calls, 1);
    // Only the first advert is used, and its relative picture and link paths are prefixed with the
    // service base.
    EXPECT_EQ(ad->picurl, origin() + "/zoq/static/advert/mine.png");
    EXPECT_EQ(ad->piclink, origin() + "/m/demo/next.do");
    auto sent = requests(QVMAdvertQuery::kPath);
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the mine position as its parentcode parameter.
    EXPECT_EQ(sent[0].params, (svc::ServiceRequest::Pairs{{"parentcode", "ycgl_zhgg"}}));

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::optional<std::string> picurl, piclink;
    };
    // "#" is passed on without the base prefix, and a missing link gives nothing. An empty list,
    // no list, a refusal, an HTTP 500 and no answer all still call the block once with nothing.
    const std::vector<Case> cases = {
        {"a missing link", [&] { setAdverts(json::array({{{"picurl", "/p.png"}}})); }, origin() + "/p.png",
         std::nullopt},
        {"the link \"#\" is passed on", [&] { setAdverts(json::array({{{"picurl", "/p.png"}, {"piclink", "#"}}})); },
         origin() + "/p.png", "#"},
        {"an empty list", [&] { setAdverts(json::array()); }, std::nullopt, std::nullopt},
        {"no list", [&] { setAdverts(json::object()); }, std::nullopt, std::nullopt},
        {"a refusal", [&] { service().state().forceEnvelopeCode(QVMAdvertQuery::kPath, 1); }, std::nullopt,
         std::nullopt},
        {"a transport failure", [&] { service().state().forceHTTPStatus(QVMAdvertQuery::kPath, 500); }, std::nullopt,
         std::nullopt},
        // The refresh budget spent: the client ends with neither reply nor error.
        {"no answer at all",
         [&] {
             logIn();
             service().state().forceEnvelopeCode(QVMAdvertQuery::kPath, -402, 10);
         },
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        c.arrange();
        ad = requestAd();
        EXPECT_EQ(ad->calls, 1) << c.what;
        EXPECT_EQ(ad->picurl, c.picurl) << c.what;
        EXPECT_EQ(ad->piclink, c.piclink) << c.what;
        // Both the forced codes and the advert list are reset, so each case starts from a clean
        // service.
        service().state().reset();
        svc::AdvertBoard::of(service())->reset();
    }

    // Without a block the request still goes out and nothing is called.
    QVMAssetHandler::getMyAdWithBlock(nullptr);
    EXPECT_TRUE(waitFor([&] { return requests(QVMAdvertQuery::kPath).size() == 1; }));
    settle();
}

} // namespace
