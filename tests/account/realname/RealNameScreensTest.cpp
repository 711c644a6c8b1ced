/*
 * Drives the real-name identity screens with a UI driver against a scripted account service: the
 * editable form with its local checks and replies, its back and skip ways out, the read-only
 * masked page, and the service's own verification rules. The fixture helpers push a form, fetch
 * typed cells by row of section 0, type a name and an ID number into rows 1 and 2, and tap the
 * button in row 3 and then settle. Each case clears messages and the request log first, so sent
 * requests and shown texts belong to that case alone.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/realname/QVMLocationButtonCell.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/account/AccountFixture.h"

namespace {

using nlohmann::json;

// Every check on sent requests filters the request log by this path, which is taken from the
// handler itself rather than written out.
constexpr const char* kVerifyPath = QVMRealNameHandler::kIdentityVerifyPath;

class RealNameScreensTest : public AccountScreenTest {
protected:
    // The form pushed over a plain screen.
    std::shared_ptr<QVMRealNameAuthenticatingViewController> showForm(bool fromRegister = false) {
        auto form = std::make_shared<QVMRealNameAuthenticatingViewController>();
        form->fromRegister = fromRegister;
        return push(form);
    }
    template <class Cell>
    std::shared_ptr<Cell> cellAt(const std::shared_ptr<KKTableViewController>& screen, int row) {
        // Rows are looked up in section 0 only, and the cast gives null if the row holds a
        // different cell class.
        return std::dynamic_pointer_cast<Cell>(screen->tableView->cellForRowAtIndexPath({0, row}));
    }
    void fill(const std::shared_ptr<QVMRealNameAuthenticatingViewController>& form, const std::string& name,
              const std::string& id) {
        // Row 1 takes the name and row 2 the ID number; each field is emptied first so text from
        // an earlier case never carries over, and an empty value leaves the field blank.
        for (auto [row, text] : {std::pair{1, name}, std::pair{2, id}}) {
            auto field = cellAt<QVMRealNameInPutCell>(form, row)->inputTextField();
            field->setText("");
            if (!text.empty()) {
                ASSERT_TRUE(harness::UIDriver::type(field, text));
            }
        }
    }
    void submit(const std::shared_ptr<QVMRealNameAuthenticatingViewController>& form) {
        // Row 3 holds the submit button; settling lets any request and its reply finish before the
        // caller checks messages.
        ASSERT_TRUE(harness::UIDriver::tap(cellAt<QVMButtonCell>(form, 3)->authenButton()));
        settle();
    }
};

TEST_F(RealNameScreensTest, FormRowsAndLocalChecks) {
    logInNewbie();
    auto form = showForm();
    EXPECT_EQ(form->title(), "实名认证");
    // Without fromRegister the form has four rows: explanation, name, ID number and button, with
    // no skip text.
    EXPECT_EQ(form->tableView->numberOfRowsInSection(0), 4);
    EXPECT_TRUE(harness::UIDriver::findByText("2-4位中文姓名"));
    EXPECT_TRUE(harness::UIDriver::findByText("18位身份证号码"));
    EXPECT_FALSE(harness::UIDriver::findByText("暂不实名"));
    // The explanation and the button sit on the grey background.
    for (int row : {0, 3}) EXPECT_EQ(cellAt<ui::TableViewCell>(form, row)->contentView()->backgroundColor(), ui::Color::clearColor());
    // A typed name brings a clear button that shows on the white row.
    auto nameCell = cellAt<QVMRealNameInPutCell>(form, 1);
    ASSERT_TRUE(harness::UIDriver::type(nameCell->inputTextField(), "王"));
    EXPECT_FALSE(nameCell->closeButton()->isHidden());
    EXPECT_TRUE(standsOut(nameCell->closeButton()));

    // An empty message marks a case that passes the local checks, so exactly one request must go
    // out for it.
    struct Case {
        std::string name, id, message;  // no message: sent
    };
    // The cases show the local ID check is on length alone: 14 and 19 characters are refused,
    // while 15 digits and 18 letters both pass; the name only has to be non-empty, whatever its
    // length.
    const std::vector<Case> cases = {
        {"", "110101199003070011", "请填写真实姓名"},
        {"", "", "请填写真实姓名"},
        {"王", "", "请填写身份证号码"},
        {"王", "11010119900307", "请填写正确的身份证号码"},      // 14
        {"王", "1101011990030700112", "请填写正确的身份证号码"}, // 19
        {"王", "110101900307001", ""},                            // 15
        {"欧阳娜娜娜娜娜娜", "abcdefghijklmnopqr", ""},          // 18 of anything; any name length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.id);
        // A refusal keeps the user uncertified.
        if (c.message.empty()) service().state().forceEnvelopeCode(kVerifyPath, 1, 1, "测试拒绝");
        // Clearing the log and the messages per case makes sent and messages() speak for this case
        // only.
        service().state().clearRequestLog();
        clearMessages();
        fill(form, c.name, c.id);
        submit(form);
        const auto sent = requests(kVerifyPath);
        if (c.message.empty()) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].param("realname"), c.name);
            EXPECT_EQ(sent[0].param("idnumber"), c.id);
            EXPECT_EQ(messages(stack), std::vector<std::string>{"测试拒绝"});
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(messages(stack), std::vector<std::string>{c.message});
        }
        EXPECT_EQ(recordedCount(QVMRealNameAuthenticatingViewController::kSubmitEvent), sent.size());
    }
}

// Three failing replies run on the same form before the success, so each failure is shown to leave
// the user uncertified and the typed fields intact.
TEST_F(RealNameScreensTest, RepliesOfTheIdentityCheck) {
    logInNewbie();
    auto form = showForm();
    int successes = 0;
    // The callback counts successes; it must stay at zero through every failure and reach one only
    // on the final accepted submit.
    form->certSuccessBlock = [&] { ++successes; };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
    };
    // A refusal shows the service's message, an HTTP 500 shows nothing, and the forced -402
    // envelope shows the form's generic failure text.
    const std::vector<Case> cases = {
        {"refusal with a message", [&] { service().state().forceEnvelopeCode(kVerifyPath, 2104, 1, "身份信息不匹配"); },
         {"身份信息不匹配"}},
        {"transport failure: nothing", [&] { service().state().forceHTTPStatus(kVerifyPath, 500); }, {}},
        {"neither reply nor error", [&] { service().state().forceEnvelopeCode(kVerifyPath, -402, 4); }, {"实名认证失败"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearMessages();
        c.arrange();
        fill(form, "李四", "11010519491231002X");
        submit(form);
        EXPECT_EQ(messages(stack), c.messages);
        EXPECT_EQ(successes, 0);
        EXPECT_FALSE(QVMAccountInfo::sharedAccount()->isCertificated());
        // The form stays filled in.
        EXPECT_EQ(cellAt<QVMRealNameInPutCell>(form, 1)->inputTextField()->text(), "李四");
    }

    clearMessages();
    fill(form, "李四", "11010519491231002X");
    submit(form);
    EXPECT_EQ(messages(stack), std::vector<std::string>{"实名认证成功"});
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(top(), form);  // success does not close the form
    auto account = QVMAccountInfo::sharedAccount();
    EXPECT_EQ(account->realName(), "李四");
    EXPECT_EQ(account->idNumber(), "11010519491231002X");
    EXPECT_TRUE(account->isCertificated());
    // Kept in the keychain, not in the preferences file; never logged.
    EXPECT_EQ(dev::Keychain::passwordForService(QVMAccountInfo::kKeychainService, "realName"), "李四");
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults()->objectForKey("realName").is_null() ||
                fnd::UserDefaults::standardUserDefaults()->stringForKey("realName").empty());
    // The logs must name the request but contain neither the submitted name nor the ID number.
    const std::string logs = allLogs();
    EXPECT_NE(logs.find("identityVerify"), std::string::npos);
    EXPECT_EQ(logs.find("李四"), std::string::npos) << logs;
    EXPECT_EQ(logs.find("11010519491231002X"), std::string::npos) << logs;

    // The service now reports the user certified.
    auto out = std::make_shared<Result>();
    // A fresh account-info fetch confirms the service stored the certification, not only the
    // client's shared account.
    QVMMyHandler::getAccountInfoWithBlock(collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(out->reply["data"]["idchecked"], 1);
    EXPECT_EQ(out->reply["data"]["realname"], "李四");
    EXPECT_EQ(out->reply["data"]["idnumber"], "11010519491231002X");
}

TEST_F(RealNameScreensTest, BackAndSkip) {
    logInNewbie();
    // Without a cancel callback the back button pops the form.
    auto form = showForm();
    // Tapping the back bar item and running for a second lets the pop complete before the top
    // screen is checked.
    ASSERT_TRUE(harness::UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_NE(top(), form);

    // With one, it only runs the callback.
    form = std::make_shared<QVMRealNameAuthenticatingViewController>();
    form->fromRegister = true;
    int cancels = 0, skips = 0;
    form->cancelCertBlock = [&] { ++cancels; };
    form->skipBtnClickBlock = [&] { ++skips; };
    push(form);
    ASSERT_TRUE(harness::UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_EQ(top(), form);
    EXPECT_EQ(cancels, 1);

    // The register variant adds row 4, with the skip text, on the same clear background as rows 0
    // and 3.
    EXPECT_EQ(form->tableView->numberOfRowsInSection(0), 5);
    EXPECT_EQ(cellAt<ui::TableViewCell>(form, 4)->contentView()->backgroundColor(), ui::Color::clearColor());
    ASSERT_TRUE(harness::UIDriver::tapText("暂不实名"));
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(recordedCount(QVMRealNameAuthenticatingViewController::kSkipEvent), 1u);
    // Skipping records its event but sends no verification request.
    EXPECT_TRUE(requests(kVerifyPath).empty());
}

TEST_F(RealNameScreensTest, ReadOnlyPageShowsTheMaskedRecord) {
    // The page reads its record from userInfoModel, which is set before the push.
    auto info = std::make_shared<QVMMyInfoModel>();
    info->realName = "张三丰";
    info->idNumber = "110101199003077777";
    auto page = std::make_shared<QVMRealNameAuthenticatedViewController>();
    page->userInfoModel = info;
    push(page);
    EXPECT_EQ(page->title(), "实名认证");
    ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(cellAt<QVMRealNameNormalCell>(page, 1)->leftLabel()->text(), "姓名");
    // A three-character name keeps its first and last characters with the middle one masked; the
    // 18-character ID keeps its first six and last four, with the eight between replaced by
    // asterisks.
    EXPECT_EQ(cellAt<QVMRealNameNormalCell>(page, 1)->rightLabel()->text(), "张*丰");
    EXPECT_EQ(cellAt<QVMRealNameNormalCell>(page, 2)->leftLabel()->text(), "身份证号");
    EXPECT_EQ(cellAt<QVMRealNameNormalCell>(page, 2)->rightLabel()->text(), "110101********7777");
    EXPECT_EQ(cellAt<ui::TableViewCell>(page, 0)->contentView()->backgroundColor(), ui::Color::clearColor());
    // Nothing reacts to taps.
    ASSERT_TRUE(harness::UIDriver::tapText("张*丰"));
    runFor(1);
    EXPECT_EQ(top(), page);
}

TEST_F(RealNameScreensTest, TheStandInChecksIdentities) {
    // Posts straight to the service without any screen, so these cases test the service's own
    // rules.
    auto verify = [&](const json& params) { return post(kVerifyPath, params); };
    // No session.
    Result r = verify({{"realname", "王五"}, {"idnumber", "110101199001010011"}});
    // Before logInNewbie there is no session, so the service refuses with retcode -401.
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["retcode"], -401);

    logInNewbie();
    struct Case {
        std::string name, id;
        bool accepted;
    };
    // The service is stricter than the form: 16 and 17 characters, a lowercase x, a letter other
    // than X, an X not at the end, and an ID number already held by another user are all refused,
    // each with a non-empty msg.
    const std::vector<Case> refused = {
        {"", "110101199001010011", false},     {"王五", "", false},
        {"王五", "11010119900101001", false},  // 17
        {"王五", "1101011990010100", false},   // 16
        {"王五", "11010119900101001x", false}, {"王五", "11010119900101001A", false},
        {"王五", "1101011990010100X1", false}, {"王五", "110101199003077777", false},  // someone else's
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name + "/" + c.id);
        r = verify({{"realname", c.name}, {"idnumber", c.id}});
        ASSERT_TRUE(r.error);
        EXPECT_NE(r.reply.value("msg", ""), "");
    }
    // None of the refusals may have certified the logged-in user.
    EXPECT_FALSE(service().state().userById("20160002")->isCertified());
    for (const std::string id : {"110101900101001", "11010119900101001X"}) {
        SCOPED_TRACE(id);
        // Clearing both fields uncertifies the user again, so the second accepted ID is not
        // refused as a repeat certification.
        service().state().userById("20160002")->realName.clear();
        service().state().userById("20160002")->idNumber.clear();
        r = verify({{"realname", "王五"}, {"idnumber", id}});
        EXPECT_FALSE(r.error);
        EXPECT_EQ(service().state().userById("20160002")->idNumber, id);
    }
    // Already certified.
    r = verify({{"realname", "王五"}, {"idnumber", "110101199001010011"}});
    ASSERT_TRUE(r.error);
    EXPECT_EQ(service().state().userById("20160002")->idNumber, "11010119900101001X");
}

} // namespace
