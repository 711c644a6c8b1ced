/*
 * Tests QVMAccountInfo, the shared account record filled from overview JSON through
 * QVMMyInfoModel, and the QVMMyHandler account requests against the fixture's service. The first
 * fixture calls configAccountModel directly and checks where values end up: two flags in the user
 * defaults, the name and ID number in the keychain under kKeychainService, and the rest in memory
 * only. restart() drops the shared instances and reloads the preferences to act as a new process.
 * The second fixture runs the handler's requests and checks what the service logged and what was
 * applied.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "tests/core/network/ClientFixture.h"

namespace {

using nlohmann::json;

// The sixteen overview keys, with mixed types on purpose: couponamount is numeric text, mobileno
// is a JSON number and accountopened is a boolean.
const json kOverview = {
    {"activity", "邀请好友"},  {"activitydesc", "得加息券"}, {"activityurl", "/m/act/invite.html"},
    {"assetid", 880001},       {"cardamount", 2},            {"couponamount", "3"},
    {"idchecked", 1},          {"mobileno", 13800138000LL},  {"realname", "张三"},
    {"risklevel", 3},          {"risklevelDesc", "稳健型"},  {"transpwsetting", 1},
    {"userstatus", 1},         {"idnumber", "110101199003077777"}, {"headPic", "https://h/hp/a.png"},
    {"accountopened", true},
};

class AccountInfoTest : public harness::HarvestTest {
protected:
    std::shared_ptr<QVMAccountInfo> info() { return QVMAccountInfo::sharedAccount(); }
    std::shared_ptr<fnd::UserDefaults> prefs() { return fnd::UserDefaults::standardUserDefaults(); }
    // A set user id is what counts as logged in for these tests; clearing it is how the logged-out
    // start is staged.
    void logIn() { QVMUser::sharedUser()->setUserId("20160001"); }
    void restart() {
        fnd::Registry::shared().reset();
        prefs()->reload();
    }
    // configAccountModel takes a dereferenced model, so this helper assumes fromJSON gives one
    // back for the data passed.
    void apply(const json& data) { info()->configAccountModel(*QVMMyInfoModel::fromJSON(data)); }
    // Reads the raw preferences file so the test can prove that the name and ID number are never
    // written there.
    std::string prefsFileText() {
        std::ifstream in(prefs()->path());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::optional<std::string> secret(const char* key) {
        return dev::Keychain::passwordForService(QVMAccountInfo::kKeychainService, key);
    }
};

TEST_F(AccountInfoTest, OverviewFillsAllSixteenFieldsAndKeepsFourAcrossARestart) {
    logIn();
    apply(kOverview);
    auto a = info();
    EXPECT_EQ(a->activity(), "邀请好友");
    EXPECT_EQ(a->activityDesc(), "得加息券");
    EXPECT_EQ(a->activityUrl(), "/m/act/invite.html");
    EXPECT_EQ(a->assetId(), 880001);
    EXPECT_EQ(a->cardAmount(), 2);
    EXPECT_EQ(a->couponAmount(), 3);           // numeric text becomes a number
    EXPECT_EQ(a->idChecked(), 1);
    EXPECT_EQ(a->mobilePhone(), "13800138000"); // a number where text is expected
    EXPECT_EQ(a->realName(), "张三");
    EXPECT_EQ(a->riskLevel(), 3);
    EXPECT_EQ(a->riskLevelDesc(), "稳健型");
    EXPECT_EQ(a->transpwSetting(), 1);
    EXPECT_EQ(a->userStatus(), 1);
    EXPECT_EQ(a->idNumber(), "110101199003077777");
    EXPECT_EQ(a->headPic(), "https://h/hp/a.png");
    // The boolean true is expected to read back as 1.
    EXPECT_EQ(a->accountOpened(), 1);
    EXPECT_TRUE(a->isCertificated());
    EXPECT_TRUE(a->whetherSetTranspwsetting());

    // The flags stay preferences; the name and ID number live in the keychain only.
    EXPECT_EQ(prefs()->integerForKey("idChecked"), 1);
    EXPECT_EQ(prefs()->integerForKey("transpwSetting"), 1);
    EXPECT_EQ(secret("realName"), "张三");
    EXPECT_EQ(secret("idNumber"), "110101199003077777");
    const std::string file = prefsFileText();
    EXPECT_EQ(file.find("110101199003077777"), std::string::npos);
    EXPECT_EQ(file.find("张三"), std::string::npos);

    // After a restart only the values kept in the preferences or keychain return; cardAmount,
    // headPic and activity come back empty.
    restart();
    a = info();
    EXPECT_TRUE(a->isCertificated());
    EXPECT_TRUE(a->whetherSetTranspwsetting());
    EXPECT_EQ(a->realName(), "张三");
    EXPECT_EQ(a->idNumber(), "110101199003077777");
    EXPECT_EQ(a->idChecked(), 1);
    // The accessors return optionals, so EXPECT_FALSE checks that a value is absent.
    EXPECT_FALSE(a->cardAmount());
    EXPECT_FALSE(a->headPic());
    EXPECT_FALSE(a->activity());
}

TEST_F(AccountInfoTest, MissingAndUnusableValuesLeaveFieldsEmpty) {
    logIn();
    apply(kOverview);
    // No "idnumber": not certified, and an empty text is kept for it.
    json data = kOverview;
    data.erase("idnumber");
    // A null name and an array where a number belongs count as unusable and empty their fields.
    data["realname"] = nullptr;
    data["cardamount"] = json::array();
    apply(data);
    EXPECT_FALSE(info()->isCertificated());
    // Unlike clearInfo below, a missing value is kept as an empty text in the keychain, not
    // removed.
    EXPECT_EQ(secret("idNumber"), "");
    EXPECT_EQ(secret("realName"), "");
    EXPECT_FALSE(info()->realName());
    EXPECT_FALSE(info()->cardAmount());

    struct Case {
        json value;
        bool set;
    };
    // Both the number 1 and the text "1" set the flag; 0, "0" and null leave it unset.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{"1", true}, Case{"0", false}, Case{nullptr, false}}) {
        data = kOverview;
        data["transpwsetting"] = c.value;
        apply(data);
        EXPECT_EQ(info()->whetherSetTranspwsetting(), c.set) << c.value.dump();
    }
    // A missing key also leaves the flag unset and stores an empty text in the preferences.
    data.erase("transpwsetting");
    apply(data);
    EXPECT_FALSE(info()->whetherSetTranspwsetting());
    EXPECT_EQ(prefs()->stringForKey("transpwSetting"), "");
}

TEST_F(AccountInfoTest, ClearInfoEmptiesEverythingAndRemovesTheKeptValues) {
    logIn();
    apply(kOverview);
    info()->clearInfo();
    auto a = info();
    EXPECT_FALSE(a->isCertificated());
    EXPECT_FALSE(a->whetherSetTranspwsetting());
    EXPECT_FALSE(a->activity());
    EXPECT_FALSE(a->assetId());
    EXPECT_FALSE(a->mobilePhone());
    EXPECT_FALSE(a->headPic());
    EXPECT_FALSE(a->accountOpened());
    // clearInfo removes the preference keys outright instead of storing empty texts.
    for (const char* key : {"idChecked", "idNumber", "transpwSetting", "realName"})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_FALSE(secret("idNumber"));
    EXPECT_FALSE(secret("realName"));
}

TEST_F(AccountInfoTest, StartingLoggedOutRemovesWhatAnEarlierRunLeft) {
    logIn();
    apply(kOverview);
    // The user id is cleared before the restart, so the new instance starts logged out and is
    // expected to wipe what the earlier run kept.
    QVMUser::sharedUser()->setUserId(std::nullopt);
    restart();
    EXPECT_FALSE(info()->isCertificated());
    for (const char* key : {"idChecked", "idNumber", "transpwSetting", "realName"})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_FALSE(secret("idNumber"));
}

// These setters write even when the value equals the current one, so a value removed from storage
// behind their back is put back. QVMUser's setters follow the opposite rule.
TEST_F(AccountInfoTest, KeptSettersStoreEveryTime) {
    logIn();
    info()->setIdNumber("110101199003077777");
    EXPECT_TRUE(info()->isCertificated());
    dev::Keychain::deletePasswordForService(QVMAccountInfo::kKeychainService, "idNumber");
    info()->setIdNumber("110101199003077777"); // same value: written again
    EXPECT_EQ(secret("idNumber"), "110101199003077777");
    info()->setIdChecked(1);
    prefs()->removeObjectForKey("idChecked");
    info()->setIdChecked(1);
    EXPECT_EQ(prefs()->integerForKey("idChecked"), 1);
}

// The account requests against the stand-in.
class AccountRequestsTest : public ClientTest {
protected:
    // `start` receives the block made by collect(out) and begins the request; run() waits until
    // the block fills `out`.
    template <class Start>
    Result run(Start start) {
        auto out = std::make_shared<Result>();
        start(collect(out));
        EXPECT_TRUE(waitAll({out}));
        return *out;
    }
    Result overview() { return run([](QVMResponseBlock b) { QVMMyHandler::getAccountInfoWithBlock(b); }); }
    // A 4×4 single-colour image; its PNG bytes are compared with what the upload carried.
    static gfx::ImagePtr picture() { return gfx::Image::withColor(gfx::Color::fromHex(0xF56B67), {4, 4}); }
};

TEST_F(AccountRequestsTest, TheDemoUsersOverviewFillsTheAccountInfo) {
    logIn();
    const Result r = overview();
    ASSERT_FALSE(r.error);
    // The demo user's data differs from kOverview in places, such as a couponAmount of 2.
    EXPECT_TRUE(QVMMyHandler::applyAccountOverview(r.reply, r.error));
    auto a = QVMAccountInfo::sharedAccount();
    EXPECT_EQ(a->realName(), "张三");
    EXPECT_EQ(a->idNumber(), "110101199003077777");
    EXPECT_EQ(a->mobilePhone(), "13800138000");
    EXPECT_EQ(a->cardAmount(), 2);
    EXPECT_EQ(a->couponAmount(), 2);
    EXPECT_EQ(a->riskLevel(), 3);
    EXPECT_EQ(a->riskLevelDesc(), "稳健型");
    EXPECT_EQ(a->idChecked(), 1);
    EXPECT_EQ(a->accountOpened(), 1);
    EXPECT_TRUE(a->isCertificated());
    EXPECT_TRUE(a->whetherSetTranspwsetting());
}

TEST_F(AccountRequestsTest, AnOverviewWithNothingToApplyChangesNothing) {
    logIn();
    ASSERT_TRUE(QVMMyHandler::applyAccountOverview(overview().reply, std::nullopt));
    const std::string path = QVMMyHandler::kOverviewPath;
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Three ways a refresh can fail: a refusal envelope, the -402 code and a 500 status. After
    // each one, the earlier values have to stay.
    const std::vector<Case> cases = {
        {"refusal", [&] { service().state().forceEnvelopeCode(path, 1005, 1, "系统繁忙"); }},
        {"spent refresh budget", [&] { service().state().forceEnvelopeCode(path, -402, 4); }},
        {"server error status", [&] { service().state().forceHTTPStatus(path, 500, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto out = std::make_shared<Result>();
        QVMMyHandler::refreshAccountInfoWithBlock(collect(out));
        ASSERT_TRUE(waitAll({out}));
        EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
        EXPECT_EQ(QVMAccountInfo::sharedAccount()->cardAmount(), 2);
    }
    // Replies with no data, non-object data, no object at all, null, an empty object, or only the
    // camel-case keys idNumber and realName (the overview uses idnumber and realname) count as
    // nothing to apply and change nothing.
    for (const json& reply : {json{{"retcode", 0}}, json{{"retcode", 0}, {"data", "x"}}, json("text"), json(nullptr),
                              json{{"retcode", 0}, {"data", json::object()}},
                              json{{"retcode", 0}, {"data", {{"idNumber", "x"}, {"realName", "x"}}}}})
        EXPECT_FALSE(QVMMyHandler::applyAccountOverview(reply, std::nullopt)) << reply.dump();
    EXPECT_EQ(QVMAccountInfo::sharedAccount()->realName(), "张三");
    EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults()->integerForKey("idChecked"), 1);

    // One key is enough to apply: the fields it leaves out are emptied.
    ASSERT_TRUE(QVMMyHandler::applyAccountOverview({{"retcode", 0}, {"data", {{"cardamount", 2}}}}, std::nullopt));
    EXPECT_FALSE(QVMAccountInfo::sharedAccount()->isCertificated());
    // A refresh with a null block still applies its result.
    QVMMyHandler::refreshAccountInfoWithBlock(nullptr);
    EXPECT_TRUE(waitFor([] { return QVMAccountInfo::sharedAccount()->isCertificated(); }));

    // A refresh that works applies again.
    service().state().users()[0].bankCards.pop_back();
    QVMMyHandler::refreshAccountInfoWithBlock(nullptr);
    EXPECT_TRUE(waitFor([] { return QVMAccountInfo::sharedAccount()->cardAmount() == 1; }));
}

TEST_F(AccountRequestsTest, TheAvatarUploadAsTheStandInSeesIt) {
    logIn();
    // The outer optional records whether the callback fired; the inner one holds the stored file
    // name, or nothing if the upload and save failed.
    auto name = std::make_shared<std::optional<std::optional<std::string>>>();
    QVMMyHandler::uploadAndSaveHeadImage(picture(), [name](const std::optional<std::string>& n) { *name = n; });
    ASSERT_TRUE(waitFor([name] { return name->has_value(); }));
    ASSERT_TRUE(name->value());
    const std::string stored = *name->value();

    const auto uploads = requests(QVMMyHandler::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    const auto& up = uploads[0];
    EXPECT_EQ(up.param("backJson"), "1");
    EXPECT_EQ(up.param("sizeMax"), "10485760");
    EXPECT_EQ(up.param("channel"), "hp");
    ASSERT_EQ(up.files.size(), 1u);
    EXPECT_EQ(up.files[0].name, "file");
    EXPECT_EQ(up.files[0].contentType, "image/png");
    // The uploaded file is named after the current timestamp with a .png suffix.
    EXPECT_EQ(up.files[0].fileName, fnd::Date::timestampString(fnd::Date::now()) + ".png");
    EXPECT_EQ(up.files[0].content, picture()->pngData());
    EXPECT_EQ(up.header("passportId"), "20160001");

    const auto saves = requests(QVMMyHandler::kSaveHeadPicPath);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].param("filename"), stored);
    const Result r = overview();
    // The saved head picture is served under the service's proxy path for the "hp" channel,
    // followed by the stored name.
    EXPECT_EQ(r.reply["data"].value("headPic", ""), service().baseURL() + "/proxy/upfile/hp/" + stored);

    // The proxy's reply has no result code: it comes with the -1000 error, and is read anyway.
    runFor(0.25);
    const Result first = run([](QVMResponseBlock b) { QVMMyHandler::uploadHeadImageWithImage(picture(), b); });
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->code, -1000);
    // Despite the -1000 error, the reply is still handed over, with a flag of 1.
    EXPECT_EQ(first.reply.value("flag", 0), 1);
    EXPECT_NE(requests(QVMMyHandler::kUploadPath)[1].files[0].fileName, up.files[0].fileName);
    // uploadedFileName gives nothing when the flag is 0 or the file name is empty.
    EXPECT_EQ(QVMMyHandler::uploadedFileName({{"flag", 0}, {"filename", "a.png"}}), std::nullopt);
    EXPECT_EQ(QVMMyHandler::uploadedFileName({{"flag", "1"}, {"filename", ""}}), std::nullopt);
}

TEST_F(AccountRequestsTest, SaveAndFeedbackTreatAnEmptyEndAsFailure) {
    logIn();
    // A save of a name the proxy never stored is refused.
    Result save = run([](QVMResponseBlock b) { QVMMyHandler::uploadHeadImageWithSecond("nothing.png", b); });
    EXPECT_TRUE(save.error);

    service().state().forceEnvelopeCode(QVMMyHandler::kSaveHeadPicPath, -402, 4);
    save = run([](QVMResponseBlock b) { QVMMyHandler::uploadHeadImageWithSecond("x.png", b); });
    // Under the forced -402 code, the save's reply comes back as null along with the error.
    EXPECT_TRUE(save.reply.is_null());
    EXPECT_TRUE(save.error);

    service().state().forceEnvelopeCode(QVMMyHandler::kFeedbackPath, -402, 4);
    Result feedback = run([](QVMResponseBlock b) { QVMMyHandler::feedBackWithContent("好用", std::nullopt, b); });
    EXPECT_TRUE(feedback.error);

    // The upload step fails on its own when the proxy refuses, and nothing is saved.
    service().state().forceHTTPStatus(QVMMyHandler::kUploadPath, 500, 1);
    auto name = std::make_shared<std::optional<std::optional<std::string>>>();
    const size_t savesBefore = requests(QVMMyHandler::kSaveHeadPicPath).size();
    QVMMyHandler::uploadAndSaveHeadImage(picture(), [name](const std::optional<std::string>& n) { *name = n; });
    ASSERT_TRUE(waitFor([name] { return name->has_value(); }));
    EXPECT_FALSE(name->value());
    // With the upload refused, the callback gets no name and no save request is sent.
    EXPECT_EQ(requests(QVMMyHandler::kSaveHeadPicPath).size(), savesBefore);
}

TEST_F(AccountRequestsTest, FeedbackAndTheActivityEntry) {
    Result r = run([](QVMResponseBlock b) { QVMMyHandler::feedBackWithContent("很好用", std::nullopt, b); });
    EXPECT_FALSE(r.error);
    r = run([](QVMResponseBlock b) { QVMMyHandler::feedBackWithContent("再来", "13800138000", b); });
    EXPECT_FALSE(r.error);
    const auto sent = requests(QVMMyHandler::kFeedbackPath);
    ASSERT_EQ(sent.size(), 2u);
    // Without a contact only the content is sent; a contact goes out as contactType.
    EXPECT_EQ(sent[0].params, (svc::ServiceRequest::Pairs{{"content", "很好用"}}));
    EXPECT_EQ(sent[1].params, (svc::ServiceRequest::Pairs{{"contactType", "13800138000"}, {"content", "再来"}}));
    r = run([](QVMResponseBlock b) { QVMMyHandler::feedBackWithContent(std::nullopt, std::nullopt, b); });
    // Feedback with no content is expected to fail.
    EXPECT_TRUE(r.error);

    r = run([](QVMResponseBlock b) { QVMMyHandler::getAppActiveInfoWithBlock(b); });
    ASSERT_FALSE(r.error);
    // The activity URL comes back made absolute with the service's base URL.
    EXPECT_EQ(r.reply["data"].value("url", ""), service().baseURL() + "/m/act/invite.html");
    EXPECT_EQ(r.reply["data"].value("name", ""), "邀请好友");
}

} // namespace
