/*
 * Tests QVMHomeHandler, which requests the home page's data and builds six sections of row view
 * models from it. The fixture makes a fresh handler for each test and counts load-finished
 * callbacks. load() starts requests and waits until that counter reaches its target. Replies come
 * either from the fixture's fake service (requests, setHotProduct, forced failures and held paths)
 * or straight through doWithResponseData and doWithAdvertResponseData followed by getHomeInfo. The
 * tests then compare each section's cell class names, heights and attached models.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/store/QVMNoticeModel.h"
#include "platform/graphics/Screen.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeHandler.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMWheelModel.h"
#include "shell/base/QVMScreenClasses.h"
#include "tests/products/home/HomeFixture.h"

namespace {

using nlohmann::json;
using Classes = std::vector<std::vector<std::string>>;

// Expected cell class names per section. The top, T+0 and bottom sections stay the same in every
// case here, while each heading list is what a conditional section keeps when its data rows are
// left out.
const std::vector<std::string> kTop = {"QVMAdScrollViewCell", "QVMHomeNoticeCell", "QVMFNCell"};
const std::vector<std::string> kRecommendHeading = {"QVMRealNameNormalCell"};
const std::vector<std::string> kFundsHeading = {"QVMLRCell"};
const std::vector<std::string> kFixedTermHeading = {"QVMLRCell"};
const std::vector<std::string> kT0 = {"QVMT0Cell"};
const std::vector<std::string> kBottom = {"QVMHomeBottomCell"};

class HomeHandlerTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        handler = QVMHomeHandler::create();
        // Every load must call back with two null arguments; the counter it bumps is what load()
        // and the waits below watch.
        handler->setLoadFinishedBlock([this](const json& a, const json& b) {
            EXPECT_TRUE(a.is_null());
            EXPECT_TRUE(b.is_null());
            ++loaded;
        });
    }
    // The pending work settles while the handler still exists, and the handler is dropped before
    // the base fixture tears down.
    void TearDown() override {
        settle();
        handler.reset();
        HomeTest::TearDown();
    }
    // Starts loads and waits for all of them to end.
    void load(int count = 1) {
        // The target is relative to the current count, so repeated calls work: with loaded at 2
        // and count 1, load() waits for 3. Using >= keeps an extra callback from hanging the wait.
        const int target = loaded + count;
        for (int i = 0; i < count; ++i) handler->requestHomeNetwork();
        // Inside this void helper an ASSERT failure only returns from load(), not from the calling
        // test.
        ASSERT_TRUE(waitFor([&] { return loaded >= target; }));
        settle();
    }
    Classes classes() const { return rowClasses(*handler->dataArray); }

    std::shared_ptr<QVMHomeHandler> handler;
    int loaded = 0;
};

// With the fixture's default replies, one load fills every conditional section; the fixed-term
// section shows three product rows.
TEST_F(HomeHandlerTest, OneLoadSendsTheFiveRequestsAndBuildsTheSixSections) {
    const auto sections = handler->dataArray;
    load();
    EXPECT_EQ(loaded, 1);
    // The handler refills the same shared array instead of replacing it, so holders of the old
    // pointer see the new rows.
    EXPECT_EQ(handler->dataArray, sections); // the same array, refilled
    EXPECT_EQ(classes(), (Classes{kTop,
                                  {"QVMRealNameNormalCell", "QVMRecommendCell"},
                                  {"QVMLRCell", "QVMFundCollectionViewCell"},
                                  {"QVMLRCell", "QVMTPKCell", "QVMTPKCell", "QVMTPKCell"},
                                  kT0,
                                  kBottom}));
    std::vector<std::vector<double>> heights;
    for (const auto& section : *handler->dataArray) {
        heights.emplace_back();
        for (const auto& row : section) {
            heights.back().push_back(row->flexibleHeight);
            // Every row points at the same class record, the home view controller's.
            EXPECT_EQ(row->vcClass, &screen::QVMZOQHomeViewController());
        }
    }
    EXPECT_EQ(heights, (std::vector<std::vector<double>>{
                           {194, 45, 93}, {30, 110}, {30, 179}, {50, 150, 150, 150}, {86}, {130}}));
    // These counts come from the fixture's canned replies; adsArray and wheelArray are kept
    // separately and differ in size here.
    EXPECT_EQ(handler->announcements->size(), 10u);
    EXPECT_EQ(handler->adsArray->size(), 3u);
    EXPECT_EQ(handler->wheelArray->size(), 2u);
    EXPECT_EQ(handler->fnDetailArray->size(), 4u);
    EXPECT_EQ(handler->fundList->size(), 7u);

    // What went out.
    auto banner = requests("/mapi/tpk/appAdvert/queryAdvert");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].param("parentcode"), "yxgl_advertinfo_tpk_app_banner");
    // Both notice lists are asked for with the same platform and paging parameters.
    for (const char* path : {"/cms/notice/homepageList", "/cms/notice/historyList"}) {
        auto r = requests(path);
        ASSERT_EQ(r.size(), 1u) << path;
        for (const auto& [name, value] : {std::pair{"platid", "2"}, {"page", "1"}, {"pagesize", "10"}})
            EXPECT_EQ(r[0].param(name), value) << path;
    }
    EXPECT_EQ(requests("/mapi/fjq/fund/hotProduct").size(), 1u);
    auto entries = requests("/zoq/static/app/config/fn/fn_detail_config.json");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].method, "GET");
}

// No network is involved: getHomeInfo builds the rows from whatever the handler holds. The banner
// height scales with width: 320 × 194 / 375 ≈ 165.55 on a 320-point screen.
TEST_F(HomeHandlerTest, TheBannerRowIsAsHighAsTheScreenIsWide) {
    gfx::Screen::main()->setSize({320, 568}, 2);
    handler->getHomeInfo();
    EXPECT_NEAR((*handler->dataArray)[0][0]->flexibleHeight, 320.0 * 194 / 375, 1e-9);
}

// Hot-product replies decide the rows of sections 2 to 4; the others never change.
TEST_F(HomeHandlerTest, PresentEmptyAndNullValuesDecideTheConditionalRows) {
    const json fund = {{"fundcode", "000001"}, {"fundname", "恒岚货币A"}};
    const json product = {{"id", "p"}, {"contractname", "恒岚计"}};
    const json smv = {{"assetname", "周汐计"}};
    const json query = {{"contractname", "新手"}};
    // The cases show these rules. An object newdate together with smvdate gives the recommend
    // card, and smvdate alone gives the seven-day row. A null or non-object newdate counts as
    // absent. An empty fund array still adds the fund row, but a null one does not. Each product
    // adds a row up to three, and an empty product array leaves only the heading.
    struct Case {
        const char* name;
        json data; // the reply's "data"; null: no reply read
        std::vector<std::string> recommended, funds, fixedTerm;
    } cases[] = {
        {"nothing yet", nullptr, kRecommendHeading, kFundsHeading, kFixedTermHeading},
        {"both products",
         {{"newdate", query}, {"smvdate", smv}},
         {"QVMRealNameNormalCell", "QVMRecommendCell"},
         kFundsHeading,
         kFixedTermHeading},
        {"seven-day only",
         {{"smvdate", smv}},
         {"QVMRealNameNormalCell", "QVMSMVCell"},
         kFundsHeading,
         kFixedTermHeading},
        {"new users null",
         {{"newdate", nullptr}, {"smvdate", smv}},
         {"QVMRealNameNormalCell", "QVMSMVCell"},
         kFundsHeading,
         kFixedTermHeading},
        {"both null",
         {{"newdate", nullptr}, {"smvdate", nullptr}},
         kRecommendHeading,
         kFundsHeading,
         kFixedTermHeading},
        {"new users not an object", {{"newdate", "soon"}}, kRecommendHeading, kFundsHeading, kFixedTermHeading},
        {"empty fund list",
         {{"fundlist", json::array()}},
         kRecommendHeading,
         {"QVMLRCell", "QVMFundCollectionViewCell"},
         kFixedTermHeading},
        {"fund list null", {{"fundlist", nullptr}}, kRecommendHeading, kFundsHeading, kFixedTermHeading},
        {"one product",
         {{"fundlist", {fund}}, {"tpklist", {product}}},
         kRecommendHeading,
         {"QVMLRCell", "QVMFundCollectionViewCell"},
         {"QVMLRCell", "QVMTPKCell"}},
        {"five products",
         {{"tpklist", {product, product, product, product, product}}},
         kRecommendHeading,
         kFundsHeading,
         {"QVMLRCell", "QVMTPKCell", "QVMTPKCell", "QVMTPKCell"}},
        {"no products", {{"tpklist", json::array()}}, kRecommendHeading, kFundsHeading, kFixedTermHeading},
    };
    for (const auto& c : cases) {
        // A new handler per case keeps earlier cases' data from leaking into later ones.
        auto h = QVMHomeHandler::create();
        // Without a reply the handler still builds the six sections from empty state.
        if (!c.data.is_null()) h->doWithResponseData({{"retcode", 0}, {"data", c.data}});
        h->getHomeInfo();
        EXPECT_EQ(rowClasses(*h->dataArray), (Classes{kTop, c.recommended, c.funds, c.fixedTerm, kT0, kBottom}))
            << c.name;
    }
}

// Each row's model gets only the slice it shows; the banner row, for example, carries the wheel
// but no funds.
TEST_F(HomeHandlerTest, TheRowsCarryOnlyTheirOwnData) {
    json data = {{"fundlist", {{{"fundcode", "1"}}, {{"fundcode", "2"}}}},
                 {"tpklist", {{{"id", "a"}}, {{"id", "b"}}}},
                 {"smvdate", {{"assetname", "周汐计"}}},
                 {"newdate", {{"encryptId", "x"}}}};
    // A hot-product reply with no retcode at all is still read.
    handler->doWithResponseData({{"data", data}});
    handler->doWithAdvertResponseData({{"data", {{"list", {{{"picurl", "u"}}}}}}});
    handler->getHomeInfo();
    const auto& s = *handler->dataArray;
    auto model = [&](size_t section, size_t row) {
        return std::dynamic_pointer_cast<QVMHomeModel>(s[section][row]->baseModel);
    };
    EXPECT_EQ(model(0, 0)->wheelArray.size(), 1u);
    EXPECT_TRUE(model(0, 0)->fundList.empty());
    // Row (1,1) holds both dictionaries because both products are present, which makes it the
    // recommend card.
    EXPECT_EQ(*model(1, 1)->queryDic, data["newdate"]);
    EXPECT_EQ(*model(1, 1)->smvDic, data["smvdate"]);
    EXPECT_EQ(model(2, 1)->fundList.size(), 2u);
    // A fixed-term row's queryId comes from the product's "id", one product per row in list order.
    EXPECT_EQ(model(3, 1)->queryModel->queryId, "a");
    EXPECT_EQ(model(3, 2)->queryModel->queryId, "b");
    EXPECT_FALSE(s[1][0]->baseModel); // the "推荐" heading
    EXPECT_FALSE(s[4][0]->baseModel);
}

// A missing retcode, a numeric 0 or the string "0" is accepted. Any other retcode, as number or
// string, is refused, and a resultCode of 0 does not override a nonzero retcode.
TEST_F(HomeHandlerTest, TheBannerReaderTakesOnlyARetcodeThatReadsAsZero) {
    const json list = {{"list", {{{"picurl", "new"}}}}};
    struct Case {
        json reply;
        bool read;
    } cases[] = {
        {{{"data", list}}, true},
        {{{"retcode", 0}, {"data", list}}, true},
        {{{"retcode", "0"}, {"data", list}}, true},
        {{{"resultCode", 0}, {"retcode", 1}, {"data", list}}, false},
        {{{"retcode", "7"}, {"data", list}}, false},
    };
    for (const auto& c : cases) {
        auto h = QVMHomeHandler::create();
        // The reply is seeded with "old" first, so a refused reply shows up as the picture left
        // unchanged.
        h->doWithAdvertResponseData({{"data", {{"list", {{{"picurl", "old"}}}}}}});
        h->doWithAdvertResponseData(c.reply);
        ASSERT_TRUE(h->wheelArray && h->wheelArray->size() == 1) << c.reply.dump();
        EXPECT_EQ((*h->wheelArray)[0]->picUrl, c.read ? "new" : "old") << c.reply.dump();
    }
}

// state is a reference to the fake service's state, so the forced failures below apply to the
// handler's requests.
TEST_F(HomeHandlerTest, FailedRequestsKeepTheLastGoodValuesAndTheLoadStillEnds) {
    auto& state = service().state();
    // A first load whose five requests all fail: only the fixed rows.
    for (const char* path : {"/mapi/tpk/appAdvert/queryAdvert", "/cms/notice/homepageList", "/cms/notice/historyList",
                             "/mapi/fjq/fund/hotProduct"})
        state.forceEnvelopeCode(path, 1);
    state.forceHTTPStatus("/zoq/static/app/config/fn/fn_detail_config.json", 500);
    load();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(classes(), (Classes{kTop, kRecommendHeading, kFundsHeading, kFixedTermHeading, kT0, kBottom}));
    // After failures these lists stay null rather than becoming empty.
    EXPECT_FALSE(handler->wheelArray);
    EXPECT_FALSE(handler->announcements);

    // This load's hot products come through, as the assert on seven funds confirms.
    load();
    ASSERT_EQ(handler->fundList->size(), 7u);
    // A reload whose banner and hot products fail keeps what the last one brought.
    state.forceEnvelopeCode("/mapi/tpk/appAdvert/queryAdvert", 1);
    state.forceEnvelopeCode("/mapi/fjq/fund/hotProduct", 1);
    // The empty list is staged but never delivered because the hot-product request fails, so the
    // seven funds and the three product rows (four with the heading) survive.
    setHotProduct({{"fundlist", json::array()}});
    load();
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(handler->fundList->size(), 7u);
    EXPECT_EQ(handler->wheelArray->size(), 2u);
    EXPECT_EQ(classes()[3].size(), 4u);
}

// The first load's hot-product request is held while a second load completes with newer data.
// Releasing the held request then delivers older data, which must not replace the newer funds,
// although the first load still calls back.
TEST_F(HomeHandlerTest, ASlowEarlierLoadNeverBringsOlderDataBack) {
    const json older = {{"fundlist", {{{"fundcode", "000098"}}}}};
    const json newer = {{"fundlist", {{{"fundcode", "000099"}}}}};
    // The first load's hot products are answered last, with the older data.
    setHotProduct(older);
    // Holds one request on this path, which is the first load's, so only the second load's request
    // is answered at once.
    service().state().holdPath("/mapi/fjq/fund/hotProduct", 1);
    handler->requestHomeNetwork();
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount("/mapi/fjq/fund/hotProduct") == 1; }));
    setHotProduct(newer);
    handler->requestHomeNetwork();
    ASSERT_TRUE(waitFor([&] { return loaded == 1; }));
    ASSERT_EQ((*handler->fundList)[0]->fundCode, "000099");
    setHotProduct(older);
    service().state().releasePath("/mapi/fjq/fund/hotProduct");
    ASSERT_TRUE(waitFor([&] { return loaded == 2; }));
    settle();
    ASSERT_EQ(handler->fundList->size(), 1u);
    EXPECT_EQ((*handler->fundList)[0]->fundCode, "000099");
    EXPECT_EQ(requests("/mapi/fjq/fund/hotProduct").size(), 2u);
    // Each load rebuilt once and called back once.
    EXPECT_EQ(loaded, 2);
}

// With no callback set, the load writes kNoLoadedBlockLog and still builds all six sections;
// loaded stays unchanged.
TEST_F(HomeHandlerTest, WithoutALoadedCallbackTheLoadOnlyLogs) {
    handler->setLoadFinishedBlock(nullptr);
    handler->requestHomeNetwork();
    ASSERT_TRUE(waitFor([&] { return allLogs().find(QVMHomeHandler::kNoLoadedBlockLog) != std::string::npos; }));
    EXPECT_EQ((*handler->dataArray).size(), 6u);
}

} // namespace
