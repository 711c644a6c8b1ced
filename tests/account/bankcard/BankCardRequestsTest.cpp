/*
 * Checks the bank-card handler's requests, its JSON model parsing, and the account-opening forms
 * it builds. Each request case clears the request log, sends one call, lets it settle, then
 * compares method, path, sorted fields and form token. Binding is checked for left-out optional
 * fields and for stopping when no form token arrives. Forms are built one after another on a
 * single handler, and each build must leave exactly the expected sections and rows.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMProvinceModel.h"
#include "core/models/InputDetailModel.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMIconInputCell.h"
#include "products/parents/QVMIconInputPasswordCell.h"
#include "products/parents/QVMIconLabelIconCell.h"
#include "products/parents/QVMParentOpenSuccessCell.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/account/bankcard/BankCardFixture.h"

namespace {

using nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Adds a card-input builder whose region can be left unset.
class BankCardRequestsTest : public BankCardTest {
protected:
    // `std::nullopt` for `region` leaves the deposit city unset, so the bind sends no
    // `depositcity`.
    QVMCardInputModel input(std::optional<std::string> region = "上海市") {
        QVMCardInputModel m;
        m.bankModel = bank(9013);
        m.deposityCity = std::move(region);
        m.cardNumber = "9901701234567890";
        m.phone = "13800138000";
        return m;
    }
};

TEST_F(BankCardRequestsTest, EveryRequestGoesWhereItShouldWithItsFields) {
    logIn();
    struct Case {
        std::string name;
        // Each case wraps one handler call so the loop can hand it a counting callback.
        std::function<void(QVMResponseBlock)> send;
        std::string method, path;
        Fields fields;
        // Only the bind carries a form token; every other request must have neither token field.
        bool token = false;
    };
    const Fields card = {{"channelid", "9013"}, {"depositaccount", "9901701234567890"}, {"mobileno", "13800138000"}};
    Fields bind = card;
    // The bind sends the card fields plus the client code, the city and the code.
    bind.insert(bind.end(), {{"cccode", "ZOQ_APP_IOS"}, {"depositcity", "上海市"}, {"validcode", "123456"}});
    // `fields()` sorts, so the expected list must be sorted too; `cccode` sorts before
    // `channelid`.
    std::sort(bind.begin(), bind.end());
    const std::vector<Case> cases = {
        {"own cards", [](auto b) { H::getMyBankList(b); }, "POST", H::kMyBankListPath, {{"all", "1"}}},
        {"configuration", [](auto b) { H::getBankLogoAndBg(b); }, "GET", "/zoq/static/app/bankConfig/bankConfig.json",
         {}},
        {"banks", [](auto b) { H::getBankList(b); }, "POST", H::kBankListPath, {}},
        {"regions", [](auto b) { H::getBankRegionListWith(bank(9013), b); }, "POST", H::kRegionListPath,
         {{"channelid", "9013"}}},
        {"ownership", [](auto b) { H::getBankCardOwnerShip(std::string("9901701234567890"), b); }, "POST",
         H::kOwnershipPath, {{"depositaccount", "9901701234567890"}}},
        {"send", [&](auto b) { H::sendVerification(input(), b); }, "POST", H::kSendVerificationPath, card},
        {"bind", [&](auto b) { H::addBankCardWithBankModel(input(), std::string("123456"), b); }, "POST",
         H::kAddBankPath, bind, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log makes `requests(c.path)` count only this case's call.
        service().state().clearRequestLog();
        int calls = 0;
        c.send([&](const json&, const std::optional<fnd::Error>&) { ++calls; });
        settle();
        // The callback must run exactly once, whatever the reply.
        EXPECT_EQ(calls, 1);
        auto sent = requests(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, c.method);
        EXPECT_EQ(fields(sent[0]), c.fields);
        EXPECT_EQ(sent[0].hasParam("wqz.token"), c.token);
        EXPECT_EQ(sent[0].hasParam("wqz.token.name"), c.token);
    }
    // The card number and the code never reach the log.
    EXPECT_EQ(allLogs().find("9901701234567890"), std::string::npos);
}

TEST_F(BankCardRequestsTest, BindingLeavesOutWhatIsMissingAndStopsWithoutAToken) {
    logIn();
    // A null callback is accepted; the call is checked only through its logged request.
    H::addBankCardWithBankModel(input(std::nullopt), std::nullopt, nullptr);
    settle();
    auto sent = requests(H::kAddBankPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasParam("depositcity"));
    EXPECT_FALSE(sent[0].hasParam("validcode"));

    service().state().clearRequestLog();
    // The bind first fetches a form token. Failing that fetch with 502 must end the call with an
    // error and without any bind request.
    service().state().forceHTTPStatus(H::kFormTokenPath, 502);
    ResultPtr out = std::make_shared<Result>();
    H::addBankCardWithBankModel(input(), std::string("123456"), collect(out));
    settle();
    EXPECT_EQ(out->calls, 1);
    // On failure the callback gets a null reply and an error with domain `签约失败` and code -1.
    EXPECT_TRUE(out->reply.is_null());
    ASSERT_TRUE(out->error);
    EXPECT_EQ(out->error->domain, "签约失败");
    EXPECT_EQ(out->error->code, -1);
    EXPECT_TRUE(requests(H::kAddBankPath).empty());
}

TEST_F(BankCardRequestsTest, ModelsReadTheirKeysTolerantly) {
    // The key maps list exactly the lowercase service keys, in this order.
    EXPECT_EQ(QVMBankModel::keyMap().keys(),
              (std::vector<std::string>{"sname", "singlelimitdesc", "daylimitdesc", "monthlimitdesc", "channelid",
                                        "tailno", "paytype", "channelstatus", "channelno"}));
    EXPECT_EQ(QVMBankLogoBgModel::keyMap().keys(),
              (std::vector<std::string>{"iconName", "leftColor", "rightColor", "colorType", "channelNo"}));
    // A string channel id is read as the number 9018, a numeric tail number becomes the string
    // "768", and the camel-case key is ignored.
    auto card = QVMBankModel::fromJSON({{"channelid", "9018"}, {"singleLimitDesc", "x"}, {"tailno", 768}});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->channelInteger(), 9018);
    EXPECT_EQ(card->singleLimitDesc, "");  // the camel-case key is not read
    EXPECT_EQ(card->tailNo, "768");
    // With no status the channel is closed; status 1, as a number or as the string "1", opens it,
    // and 2 does not.
    EXPECT_FALSE(card->channelStatus);
    EXPECT_FALSE(card->isChannelOpen());
    EXPECT_TRUE(QVMBankModel::fromJSON({{"channelstatus", "1"}})->isChannelOpen());
    EXPECT_FALSE(QVMBankModel::fromJSON({{"channelstatus", 2}})->isChannelOpen());

    auto province = QVMProvinceModel::fromJSON(
        {{"text", "山东省"}, {"value", "37"}, {"children", {{{"text", "济南市"}, {"value", "济南市"}}, 5}}});
    ASSERT_EQ(province->children.size(), 1u);
    EXPECT_EQ(province->children[0]->text, "济南市");

    // Lists come from their arrays; anything else gives none.
    const json reply = {{"data", {{"list", {{{"sname", "长江银行"}}}}, {"quick", "none"}}}};
    // `bankModels` reads `data[key]` only when it is an array: `list` gives one bank, while
    // `quick`, a string, gives none.
    EXPECT_EQ(H::bankModels(reply, "list").size(), 1u);
    EXPECT_TRUE(H::bankModels(reply, "quick").empty());
    // A reply that is not an object gives no banks.
    EXPECT_TRUE(H::bankModels(json::array(), "list").empty());
    // `logoEntries` needs `data` itself to be an array, so this reply's object `data` gives none.
    EXPECT_TRUE(H::logoEntries(reply).empty());
    EXPECT_EQ(H::logoEntries({{"data", {{{"channelNo", "CJB"}}}}}).size(), 1u);
}

TEST_F(BankCardRequestsTest, TheParentsFormsAreBuiltRowByRow) {
    using Cls = const fnd::ClassInfo& (*)();
    const Cls step = &QVMFinanceStepCell::classInfo, input = &QVMIconInputCell::classInfo,
              password = &QVMIconInputPasswordCell::classInfo, label = &QVMIconLabelIconCell::classInfo,
              button = &QVMButtonCell::classInfo, success = &QVMParentOpenSuccessCell::classInfo;
    struct Row {
        Cls cell;
        double height;
        const char* icon = nullptr;
        const char* content = nullptr;
        bool showRight = false;
    };
    struct Form {
        // Each form is a handler member function that rebuilds `dataArray`.
        void (QVMParentOpenAccountHandler::*build)();
        const fnd::ClassInfo& (*screenClass)();
        std::vector<std::vector<Row>> sections;
    };
    // Expected sections per form: a row lists its cell class, height and, only when it has an
    // input model, its icon, text and right-button flag.
    const Form forms[] = {
        {&H::getParentPhoneInfo, screen::QVMParentPhoneViewController,
         {{{input, 57}, {button, 160}}}},
        {&H::getParentOpenStepOneInfo, screen::QVMParentAccountStepOneViewController,
         {{{step, 180},
           {input, 57, "name", "妈妈的姓名"},
           {input, 57, "code", "妈妈的身份证号"}},
          {{password, 44, "code", "为妈妈设置一个交易密码"}, {button, 160}}}},
        {&H::getParentOpenStepTwoInfo, screen::QVMParentAccountStepTwoViewController,
         {{{step, 180},
           {label, 44, "code", "选择银行"},
           {input, 57, "code", "填写银行卡号"},
           {label, 44, "code", "选择省份和城市"},
           {input, 57, "code", "银行预留手机号", true},
           {button, 160}}}},
        {&H::getParentOpenStepThreeInfo, screen::QVMParentAccountStepThreeViewController,
         {{{step, 180}, {success, 438}}}},
    };
    QVMParentOpenAccountHandler handler;
    // A new handler starts with no sections.
    EXPECT_TRUE(handler.dataArray->empty());
    for (const auto& form : forms) {
        (handler.*form.build)();
        const auto& sections = *handler.dataArray;
        ASSERT_EQ(sections.size(), form.sections.size());
        for (size_t s = 0; s < sections.size(); ++s) {
            ASSERT_EQ(sections[s].size(), form.sections[s].size());
            for (size_t r = 0; r < sections[s].size(); ++r) {
                SCOPED_TRACE(form.sections[s][r].cell().name() + " " + std::to_string(r));
                const auto& row = sections[s][r];
                const Row& want = form.sections[s][r];
                // The cells' own classes, whose interface files the screens register.
                EXPECT_EQ(row->cellClass, &want.cell());
                EXPECT_EQ(row->flexibleHeight, want.height);
                EXPECT_EQ(row->vcClass, &form.screenClass());
                auto model = std::dynamic_pointer_cast<InputDetailModel>(row->baseModel);
                // Rows with an icon in the table must carry an `InputDetailModel`; rows without
                // one must not.
                ASSERT_EQ(static_cast<bool>(model), want.icon != nullptr);
                if (!model) continue;
                EXPECT_EQ(model->iconName, want.icon);
                EXPECT_EQ(model->inputContent, want.content);
                EXPECT_EQ(model->showRight, want.showRight);
            }
        }
    }
}

} // namespace
