/*
 * Drives the bank-card screens end to end through the UI driver and the test service. It covers
 * the own-card list with its two-step load (cards, then logo configuration), bank choice, the
 * add-card form with its region lookup and checks, the code screen, and binding with its success
 * and failure pages. Screens are pushed with `show`, and `settle()` and `runFor()` let requests,
 * timers and transitions finish before the stack, the rows and the shown messages are checked.
 * Several cases force service failures or queue replies before the action that sends the request.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMAddBankCardCell.h"
#include "account/bankcard/QVMAddBankCardFailViewController.h"
#include "account/bankcard/QVMAddBankCardViewController.h"
#include "account/bankcard/QVMCardDetailInfoCell.h"
#include "account/bankcard/QVMCardHolderInfoCell.h"
#include "account/bankcard/QVMCardInfoCell.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/bankcard/QVMOpenAccountBankCell.h"
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"
#include "account/bankcard/QVMProvinceModel.h"
#include "account/bankcard/QVMSelectBankCardViewController.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/QVMCityPickerView.h"
#include "shell/widgets/QVMIconTextInfoCell.h"
#include "shell/widgets/QVMLabelInputIconCell.h"
#include "shell/widgets/QVMVerificationCell.h"
#include "tests/account/bankcard/BankCardFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

// The logo configuration path as the list screen requests it.
constexpr const char* kConfigPath = "/zoq/static/app/bankConfig/bankConfig.json";
const std::string kCard = "9901701234567890";  // the stand-in places it in 上海市

// A successful own-card reply with `n` cards whose tail numbers count up from 1000; e.g. `n` = 2
// gives "1000" and "1001".
json cards(size_t n) {
    json list = json::array();
    for (size_t i = 0; i < n; ++i) list.push_back({{"sname", "长江银行"}, {"tailno", std::to_string(1000 + i)}});
    return {{"retcode", 0}, {"data", {{"list", list}}}};
}

// A successful ownership reply naming the card's region.
json region(const std::string& name) { return {{"resultCode", 0}, {"data", {{"regionname", name}}}}; }

class BankCardScreensTest : public BankCardTest {
protected:
    void SetUp() override {
        BankCardTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kHotlineKey, "400-000-0000");
    }
    std::shared_ptr<QVMMyBankCardListViewController> showList() {
        auto list = show(std::make_shared<QVMMyBankCardListViewController>());
        // Settling lets the list's initial card and configuration requests complete before the
        // test looks at the list.
        settle();
        return list;
    }
    std::shared_ptr<QVMAddBankCardViewController> showForm(long long channel) {
        auto form = std::make_shared<QVMAddBankCardViewController>();
        // The channel decides which rows the form shows, including whether the agreement row
        // appears.
        form->bankModel = bank(channel);
        show(form);
        settle();
        return form;
    }
    std::shared_ptr<QVMParentVerifyPhoneViewController> showVerification(const std::string& number = kCard) {
        auto model = std::make_shared<QVMCardInputModel>();
        model->bankModel = bank(9013);
        model->cardNumber = number;
        model->phone = "13800138000";
        // The code screen gets a complete input model, the same one the form would pass on after
        // its checks.
        model->deposityCity = "上海市";
        auto verify = std::make_shared<QVMParentVerifyPhoneViewController>();
        verify->model = model;
        show(verify);
        settle();
        return verify;
    }
    void typeCard(const std::shared_ptr<QVMAddBankCardViewController>& form, const std::string& digits) {
        // Typing goes through the driver, so the field's change handling runs, including the
        // region lookup from the fifteenth digit on.
        ASSERT_TRUE(UIDriver::type(form->cardCell()->inputTextField(), digits));
        settle();
    }
    // "下一步" on the form is refused for want of a region: the form stays.
    void expectNextRefusedForTheRegion(const std::shared_ptr<QVMAddBankCardViewController>& form) {
        // Row 4 of the form is the "下一步" button.
        tapFormButton(form->tableView, 4);
        settle();
        runFor(1);
        EXPECT_EQ(lastShown(), "请选择省份和城市");
        EXPECT_EQ(top(), form);
    }
    std::string regionText(const std::shared_ptr<QVMAddBankCardViewController>& form) {
        return form->openAccountBankCell()->provinceLabel()->text();
    }
    void tapAndSettle(const ui::ViewPtr& view) {
        ASSERT_TRUE(UIDriver::tap(view));
        settle();
        // The second settle picks up requests started after the one-second wait, such as those of
        // a newly pushed screen.
        runFor(1);
        settle();
    }
    void submitCode(const std::shared_ptr<QVMParentVerifyPhoneViewController>& verify, const std::string& code) {
        // Row 1 holds the code field and row 2 the submit button.
        auto cell = cellAt<QVMVerificationCell>(verify->tableView, 1);
        cell->verifyField()->setText(code);
        tapFormButton(verify->tableView, 2);
        settle();
    }
};

TEST_F(BankCardScreensTest, TheListChainsTheCardsAndTheConfiguration) {
    logIn();
    auto list = showList();
    EXPECT_EQ(list->title(), "我的银行卡");
    EXPECT_EQ(list->view()->backgroundColor(), ext::colorWithHEX(0x20272E));
    EXPECT_EQ(list->tableView->backgroundColor(), ext::colorWithHEX(0x20272E));
    // With no forced reply the service returns two cards, so the list has two card rows plus the
    // add row.
    ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(list->bankLogoBgList.size(), 3u);
    auto open = cellAt<QVMCardDetailInfoCell>(list->tableView, 0);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->cardNumber()->text(), "＊＊＊ ＊＊＊＊ ＊＊＊＊ 3445");
    EXPECT_TRUE(open->backgroundColor()->isClear());
    EXPECT_TRUE(open->contentView()->backgroundColor()->isClear());
    EXPECT_EQ(cellAt<QVMCardDetailInfoCell>(list->tableView, 1)->cardDesc()->text(), "支付通道关闭,暂不能使用该卡支付");
    ASSERT_TRUE(cellAt<QVMAddBankCardCell>(list->tableView, 2));
    // The add row is 87 points high.
    EXPECT_EQ(list->tableView->rectForRowAtIndexPath({0, 2}).height(), 87);
    auto cardsAt = requests(QVMParentOpenAccountHandler::kMyBankListPath);
    auto configAt = requests(kConfigPath);
    ASSERT_EQ(cardsAt.size(), 1u);
    ASSERT_EQ(configAt.size(), 1u);
    // The configuration is requested only after the cards arrive, so its log time is not earlier.
    EXPECT_LE(cardsAt[0].time, configAt[0].time);

    // The cards fail: a message, the old cards, no configuration.
    service().state().clearRequestLog();
    // The card request fails through the reply envelope rather than HTTP status.
    service().state().forceEnvelopeCode(QVMParentOpenAccountHandler::kMyBankListPath, 1, 1, "系统繁忙");
    list->requestNet();
    settle();
    EXPECT_EQ(lastShown(), "获取信息失败");
    // The two earlier cards stay, and the failure stops the chain before the configuration
    // request.
    EXPECT_EQ(list->bankList.size(), 2u);
    EXPECT_TRUE(requests(kConfigPath).empty());
    clearMessages();

    // The configuration fails: the new cards are kept but not shown.
    answer(QVMParentOpenAccountHandler::kMyBankListPath, cards(1));
    service().state().forceHTTPStatus(kConfigPath, 500);
    list->requestNet();
    settle();
    EXPECT_EQ(lastShown(), "获取信息失败");
    EXPECT_EQ(list->bankList.size(), 1u);
    // `bankList` already holds the new single card, but the table is reloaded only after the
    // configuration succeeds, so it still shows three rows.
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 3);

    // A reply that is not an object is a failure too, not an empty list.
    clearMessages();
    answer(QVMParentOpenAccountHandler::kMyBankListPath, json::array());
    list->requestNet();
    settle();
    EXPECT_EQ(lastShown(), "获取信息失败");
    // An array reply counts as a failure and leaves the one card from the earlier load.
    EXPECT_EQ(list->bankList.size(), 1u);

    // No cards: only the add row.
    answer(QVMParentOpenAccountHandler::kMyBankListPath, cards(0));
    list->requestNet();
    settle();
    // With zero cards the add row moves to row 0.
    ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(cellAt<QVMAddBankCardCell>(list->tableView, 0));
}

TEST_F(BankCardScreensTest, AnOlderAppearancesChainIsDropped) {
    logIn();
    auto list = showList();
    service().state().clearRequestLog();
    // Two loads are started, each answered by one of the two queued replies.
    answerInTurn(QVMParentOpenAccountHandler::kMyBankListPath, {cards(4), cards(1)},
                 [&] { list->requestNet(); }, [&] { list->requestNet(); });
    settle();
    EXPECT_EQ(list->bankList.size(), 1u);
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
    // Only one configuration request is made, and the list holds the later load's single card. The
    // earlier load therefore stopped before reaching the configuration step.
    EXPECT_EQ(requests(kConfigPath).size(), 1u);
}

TEST_F(BankCardScreensTest, TheListsBackButtonAndItsAddRow) {
    logIn();
    auto list = showList();
    list->leftButtonClick();
    runFor(1);
    // Without `leftClickBlock` the back action pops nothing.
    EXPECT_EQ(top(), list);  // no block: nothing
    int backs = 0;
    list->leftClickBlock = [&] { ++backs; };
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    EXPECT_EQ(backs, 1);

    // Tapping a card row pushes no screen.
    tapAndSettle(cellAt<QVMCardDetailInfoCell>(list->tableView, 0));
    EXPECT_EQ(top(), list);
    tapAndSettle(cellAt<QVMAddBankCardCell>(list->tableView, 2));
    auto select = std::dynamic_pointer_cast<QVMSelectBankCardViewController>(top());
    ASSERT_TRUE(select);
    // The add row opens bank choice, which carries the list's logo entries.
    EXPECT_EQ(select->bankLogoBgList, list->bankLogoBgList);
}

TEST_F(BankCardScreensTest, TheBankChoiceListsTheBanksUnderTheHolder) {
    logIn();
    QVMAccountInfo::sharedAccount()->setRealName(std::string("张三"));
    auto select = std::make_shared<QVMSelectBankCardViewController>();
    select->bankLogoBgList = {entry("HHB", "red")};
    show(select);
    settle();
    EXPECT_EQ(select->title(), "选择支付银行卡");
    // One holder row above four bank rows.
    ASSERT_EQ(select->tableView->numberOfRowsInSection(0), 5);
    EXPECT_EQ(cellAt<QVMCardHolderInfoCell>(select->tableView, 0)->cardtitle()->text(), "持卡人：张三");
    // The holder row is 64 points high and the bank rows are 66.
    EXPECT_EQ(select->tableView->rectForRowAtIndexPath({0, 0}).height(), 64);
    auto row = cellAt<QVMCardInfoCell>(select->tableView, 2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cardName()->text(), "黄河银行");
    EXPECT_FALSE(row->arrowImageView()->isHidden());
    EXPECT_EQ(select->tableView->rectForRowAtIndexPath({0, 2}).height(), 66);
    auto footer = select->viewForFooterInSection(*select->tableView, 0);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame().height(), 50);
    EXPECT_EQ(footer->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    EXPECT_EQ(select->heightForFooterInSection(*select->tableView, 0), 50);

    tapAndSettle(cellAt<QVMCardHolderInfoCell>(select->tableView, 0));
    EXPECT_EQ(top(), select);
    tapAndSettle(row);
    auto form = std::dynamic_pointer_cast<QVMAddBankCardViewController>(top());
    ASSERT_TRUE(form);
    // Bank rows sit one below the holder, so row 2 maps to `dataArray[1]`.
    EXPECT_EQ(form->bankModel, select->dataArray[1]);
    EXPECT_EQ(form->bankLogoBgList, select->bankLogoBgList);

    // A failed list leaves only the holder.
    stack->popViewControllerAnimated(false);
    settle();
    service().state().forceHTTPStatus(QVMParentOpenAccountHandler::kBankListPath, 500);
    select->requestNet();
    settle();
    EXPECT_EQ(select->tableView->numberOfRowsInSection(0), 1);
    // The failed load empties the banks without showing any message.
    EXPECT_TRUE(shown().empty());
}

TEST_F(BankCardScreensTest, TheFormHasTheAgreementOnlyForThreeChannels) {
    logIn();
    // Channels 9012, 9013 and 9018 get the agreement row; 9001 does not, and its form has one row
    // fewer.
    for (long long channel : {9012LL, 9013LL, 9018LL, 9001LL}) {
        SCOPED_TRACE(channel);
        auto form = showForm(channel);
        const bool agreement = channel != 9001;
        ASSERT_EQ(form->tableView->numberOfRowsInSection(0), agreement ? 6 : 5);
        // Inside the form the bank row's arrow is hidden.
        EXPECT_EQ(cellAt<QVMCardInfoCell>(form->tableView, 0)->arrowImageView()->isHidden(), true);
        EXPECT_EQ(form->cardCell()->leftLabel()->text(), "卡号");
        EXPECT_EQ(form->cardCell()->inputTextField()->placeholder(), "填写银行卡号");
        EXPECT_EQ(regionText(form), "选择省份和城市");
        EXPECT_EQ(cellAt<QVMButtonCell>(form->tableView, 4)->authenButton()->currentTitle(), "下一步");
        if (!agreement) continue;
        auto info = cellAt<QVMIconTextInfoCell>(form->tableView, 5);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->contentLabel()->text(), "我已阅读并同意《快捷支付业务服务协议》");
        info->labelClick();
        settle();
        auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(top());
        ASSERT_TRUE(page);
        // The agreement page opens at the API base followed by the form's agreement path.
        EXPECT_EQ(page->url, service().apiBase() + form->agreementPath());
    }
    EXPECT_EQ(showForm(9013)->agreementPath(), "/m/bank/xy/spdb.do");

    // The reserved phone's info button explains it.
    auto form = showForm(9001);
    // The phone row's right button shows an explanation alert.
    form->phoneCell()->rightButtonClick();
    runFor(1);
    auto alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "手机号说明");
}

TEST_F(BankCardScreensTest, TheCardNumberLooksUpItsRegionFromTheFifteenthDigit) {
    logIn();
    auto form = showForm(9013);
    // The region list is fetched once when the form appears.
    EXPECT_EQ(requests(QVMParentOpenAccountHandler::kRegionListPath).size(), 1u);
    typeCard(form, kCard.substr(0, 14));
    // Fourteen digits trigger no ownership lookup.
    EXPECT_TRUE(requests(QVMParentOpenAccountHandler::kOwnershipPath).empty());
    // Typing into the card field scrolls the table up by 60 points.
    EXPECT_EQ(form->tableView->contentOffset().y, 60);
    typeCard(form, kCard.substr(14, 1));
    auto lookups = requests(QVMParentOpenAccountHandler::kOwnershipPath);
    ASSERT_EQ(lookups.size(), 1u);
    // The fifteenth digit sends the first fifteen digits to the ownership lookup, and its answer
    // fills the region row in the dark text colour.
    EXPECT_EQ(lookups[0].param("depositaccount"), kCard.substr(0, 15));
    EXPECT_EQ(regionText(form), "上海市");
    EXPECT_EQ(form->openAccountBankCell()->provinceLabel()->textColor(), ext::colorWithHEX(0x37434F));

    // A region picked by hand, then the next keystroke's lookup over it.
    ASSERT_EQ(form->arr.size(), 3u);
    // `arr` holds three entries; entry 1 maps a province, and the same name followed by `value`,
    // to its city list.
    EXPECT_EQ(form->arr[1].at("山东省"), (std::vector<std::string>{"济南市", "青岛市"}));
    EXPECT_EQ(form->arr[1].at("山东省value"), (std::vector<std::string>{"济南市", "青岛市"}));
    form->provincePickerView();
    auto picker = UIDriver::find<QVMCityPickerView>();
    ASSERT_TRUE(picker);
    // Selecting row 1 in both picker columns picks the second province and its second city.
    picker->pickerView()->userSelectRow(1, 0);
    picker->pickerView()->userSelectRow(1, 1);
    picker->okBtnClick();
    runFor(1);
    EXPECT_EQ(regionText(form), "青岛市");
    typeCard(form, "9");
    // Each further keystroke looks the region up again and replaces the region picked by hand.
    EXPECT_EQ(regionText(form), "上海市");

    // A lookup overtaken by a later one says nothing when it comes last.
    // Two keystrokes, two lookups in flight.
    auto field = form->cardCell()->inputTextField();
    // Two keystrokes leave two lookups in flight, each answered by one of the queued replies.
    answerInTurn(QVMParentOpenAccountHandler::kOwnershipPath, {region("旧城市"), region("新城市")},
                 [&] { ASSERT_TRUE(UIDriver::type(field, "1")); }, [&] { ASSERT_TRUE(UIDriver::type(field, "2")); });
    settle();
    // The row ends on the later lookup's region.
    EXPECT_EQ(regionText(form), "新城市");
    // A failed lookup, or one without a reply object, changes nothing.
    answer(QVMParentOpenAccountHandler::kOwnershipPath, json::array());
    typeCard(form, "3");
    EXPECT_EQ(regionText(form), "新城市");

    // A success without a region name empties the row: no region, so "下一步" stops.
    answer(QVMParentOpenAccountHandler::kOwnershipPath, {{"resultCode", 0}, {"data", json::object()}});
    typeCard(form, "4");
    // A successful reply without `regionname` empties the row instead of keeping the previous
    // region.
    EXPECT_EQ(regionText(form), "");
    form->phoneCell()->centerInputField()->setText("13800138000");
    expectNextRefusedForTheRegion(form);
    // A region name of blanks is no region either.
    for (const char* blanks : {" ", "\u3000", "  \t"}) {
        SCOPED_TRACE(testing::PrintToString(blanks));
        clearMessages();
        form->openAccountBankCell()->configWithRegion(blanks);
        expectNextRefusedForTheRegion(form);
    }
    // Since every "下一步" was refused, no code was sent.
    EXPECT_TRUE(requests(QVMParentOpenAccountHandler::kSendVerificationPath).empty());
}

TEST_F(BankCardScreensTest, AFailedRegionListLeavesNoRegionToGoOnWith) {
    // The picker opens without provinces; its answer blanks the row.
    service().state().forceEnvelopeCode(QVMParentOpenAccountHandler::kRegionListPath, 2021, 5);
    logIn();
    auto form = showForm(9013);
    // The ownership lookup fails too, so typing the full card sets no region either.
    service().state().forceEnvelopeCode(QVMParentOpenAccountHandler::kOwnershipPath, 2021, 5);
    typeCard(form, kCard);
    form->provincePickerView();
    auto picker = UIDriver::find<QVMCityPickerView>();
    ASSERT_TRUE(picker);
    // Confirming an empty picker blanks the row rather than keeping the placeholder.
    picker->okBtnClick();
    runFor(1);
    EXPECT_EQ(regionText(form), "");
    form->phoneCell()->centerInputField()->setText("13800138000");
    expectNextRefusedForTheRegion(form);
    EXPECT_TRUE(requests(QVMParentOpenAccountHandler::kSendVerificationPath).empty());
}

TEST_F(BankCardScreensTest, NextChecksTheNumberTheRegionAndThePhoneInThatOrder) {
    logIn();
    auto form = showForm(9001);
    auto phone = form->phoneCell()->centerInputField();
    auto next = [&] {
        tapFormButton(form->tableView, 4);
        settle();
        runFor(1);
    };
    struct Case {
        std::string card, phone, message;
        bool lookupFails = false;
    };
    // The cases follow the check order. An empty or 14-digit card fails on the card; a full card
    // whose lookups fail stops at the region; a ten-digit phone fails only after a region is
    // found.
    const std::vector<Case> cases = {
        {"", "13800138000", "请填写银行卡"},
        {kCard.substr(0, 14), "13800138000", "请填写银行卡"},
        {kCard, "13800138000", "请选择省份和城市", true},
        {kCard, "1380013800", "请填写正确的手机号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + " " + c.card);
        form->cardCell()->inputTextField()->setText("");
        // Each case starts from an empty card and the placeholder region.
        form->openAccountBankCell()->configWithRegion(QVMOpenAccountBankCell::kPlaceholder);
        // Both lookups (15th and 16th digit) fail.
        if (c.lookupFails) service().state().forceEnvelopeCode(QVMParentOpenAccountHandler::kOwnershipPath, 2021, 2);
        if (!c.card.empty()) typeCard(form, c.card);
        phone->setText(c.phone);
        next();
        EXPECT_EQ(lastShown(), c.message);
        EXPECT_EQ(top(), form);
        clearMessages();
    }
    // After a refused "下一步" the table is back at offset 0, undoing the 60-point scroll from
    // typing.
    EXPECT_EQ(form->tableView->contentOffset().y, 0);  // the keyboard closed first

    phone->setText("13800138000");
    next();
    auto verify = std::dynamic_pointer_cast<QVMParentVerifyPhoneViewController>(top());
    ASSERT_TRUE(verify);
    ASSERT_TRUE(verify->model);
    EXPECT_EQ(verify->model->bankModel, form->bankModel);
    EXPECT_EQ(verify->model->cardNumber, kCard);
    // The city comes from the lookup of the last typed card.
    EXPECT_EQ(verify->model->deposityCity, "上海市");
    EXPECT_EQ(verify->model->phone, "13800138000");
}

TEST_F(BankCardScreensTest, TheCodeRowSendsOnceOnDisplayAndThenOnlyByItsButton) {
    logIn();
    auto verify = showVerification();
    EXPECT_EQ(verify->title(), "输入验证码");
    EXPECT_FALSE(verify->tableView->isScrollEnabled());
    EXPECT_EQ(cellAt<QVMRealNameAuthenticatingInfoCell>(verify->tableView, 0)->InfoLabel()->text(),
              "请填写138****8000收到的短信验证码");
    const auto sendPath = QVMParentOpenAccountHandler::kSendVerificationPath;
    // Showing the screen sends the code once, and the send button stays disabled afterwards.
    EXPECT_EQ(requests(sendPath).size(), 1u);
    auto code = cellAt<QVMVerificationCell>(verify->tableView, 1);
    EXPECT_FALSE(code->sendVerifyButton()->isEnabled());

    verify->tableView->reloadData();
    settle();
    // Reloading the table, which rebuilds the code row, sends nothing new.
    EXPECT_EQ(requests(sendPath).size(), 1u);

    // Sent; refused (the service's words); no reply object (nothing at all).
    struct Case {
        std::function<void()> arrange;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {[] {}, {"发送验证码成功"}},
        {[&] { service().state().forceEnvelopeCode(sendPath, 2001, 1, "请输入正确的手机号"); }, {"请输入正确的手机号"}},
        {[&] { answer(sendPath, json::array()); }, {}},
    };
    size_t sends = 1;
    for (const auto& c : cases) {
        clearMessages();
        // Each case waits 60 seconds so the send button is enabled again before it is tapped.
        runFor(60);
        ASSERT_TRUE(code->sendVerifyButton()->isEnabled());
        c.arrange();
        ASSERT_TRUE(UIDriver::tap(code->sendVerifyButton()));
        settle();
        EXPECT_EQ(requests(sendPath).size(), ++sends);
        // Success shows its own message, a refusal shows the service's message, and an array reply
        // shows nothing.
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(BankCardScreensTest, ABindGoesBackToTheListOrToTheFailurePage) {
    logIn();
    loadOverview();
    auto list = showList();
    auto verify = showVerification();
    const auto bindPath = QVMParentOpenAccountHandler::kAddBankPath;

    submitCode(verify, "");
    EXPECT_EQ(lastShown(), "请填写验证码");
    // An empty code is refused locally, before any bind request.
    EXPECT_TRUE(requests(bindPath).empty());
    clearMessages();

    // Refused: the message, then the failure page, whose finish goes to the list.
    submitCode(verify, "654321");
    runFor(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"验证码错误"}));
    auto failure = std::dynamic_pointer_cast<QVMAddBankCardFailViewController>(top());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->title(), "添加银行卡");
    EXPECT_EQ(failure->view()->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    tapAndSettle(failure->callButton());
    auto alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "拨打");
    ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
    runFor(1);
    EXPECT_EQ(application()->openedURLs().back(), "tel://400-000-0000");
    clearMessages();
    const size_t loads = requests(QVMParentOpenAccountHandler::kMyBankListPath).size();
    tapAndSettle(failure->finishedButton());
    EXPECT_EQ(top(), list);
    // Finishing goes back to the list, which loads its cards once more.
    EXPECT_EQ(requests(QVMParentOpenAccountHandler::kMyBankListPath).size(), loads + 1);

    // Bound: back on the list, which shows the new card.
    verify = showVerification();
    submitCode(verify, "123456");
    EXPECT_EQ(lastShown(), "绑定银行卡成功");
    runFor(1);
    settle();
    EXPECT_EQ(top(), list);
    ASSERT_EQ(list->bankList.size(), 3u);
    // The reload shows the newly bound card, whose tail "7890" is the last four digits of `kCard`.
    EXPECT_EQ(list->bankList[2]->tailNo, "7890");
}

TEST_F(BankCardScreensTest, WithoutAListABindStaysAndAnEndWithoutReplyIsAFailure) {
    logIn();
    auto verify = showVerification();
    clearMessages();
    submitCode(verify, "123456");
    runFor(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"绑定银行卡成功"}));
    // With no list below it, a successful bind shows its message but leaves the code screen on
    // top.
    EXPECT_EQ(top(), verify);
    clearMessages();
    // No finish target: the failure page stays.
    auto failure = std::make_shared<QVMAddBankCardFailViewController>();
    push(failure);
    // Pushed alone, the failure page has no list to return to, so finishing leaves it in place.
    failure->finishButtonClick();
    runFor(1);
    EXPECT_EQ(top(), failure);
    stack->popViewControllerAnimated(false);
    runFor(1);

    // An array bind reply and a failed form-token fetch both lead to the failure page, with no
    // message shown.
    for (bool noToken : {false, true}) {
        SCOPED_TRACE(noToken);
        if (noToken)
            service().state().forceHTTPStatus(QVMParentOpenAccountHandler::kFormTokenPath, 502);
        else
            answer(QVMParentOpenAccountHandler::kAddBankPath, json::array());
        submitCode(verify, "123456");
        runFor(1);
        EXPECT_TRUE(shown().empty());
        EXPECT_TRUE(std::dynamic_pointer_cast<QVMAddBankCardFailViewController>(top()));
        stack->popViewControllerAnimated(false);
        runFor(1);
    }
}

} // namespace
