#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"

namespace {

using nlohmann::json;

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
    void logIn() { QVMUser::sharedUser()->setUserId("20160001"); }
    void restart() {
        fnd::Registry::shared().reset();
        prefs()->reload();
    }
    void apply(const json& data) { info()->configAccountModel(*QVMMyInfoModel::fromJSON(data)); }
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

    restart();
    a = info();
    EXPECT_TRUE(a->isCertificated());
    EXPECT_TRUE(a->whetherSetTranspwsetting());
    EXPECT_EQ(a->realName(), "张三");
    EXPECT_EQ(a->idNumber(), "110101199003077777");
    EXPECT_EQ(a->idChecked(), 1);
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
    data["realname"] = nullptr;
    data["cardamount"] = json::array();
    apply(data);
    EXPECT_FALSE(info()->isCertificated());
    EXPECT_EQ(secret("idNumber"), "");
    EXPECT_EQ(secret("realName"), "");
    EXPECT_FALSE(info()->realName());
    EXPECT_FALSE(info()->cardAmount());

    struct Case {
        json value;
        bool set;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{"1", true}, Case{"0", false}, Case{nullptr, false}}) {
        data = kOverview;
        data["transpwsetting"] = c.value;
        apply(data);
        EXPECT_EQ(info()->whetherSetTranspwsetting(), c.set) << c.value.dump();
    }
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
    for (const char* key : {"idChecked", "idNumber", "transpwSetting", "realName"})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_FALSE(secret("idNumber"));
    EXPECT_FALSE(secret("realName"));
}

TEST_F(AccountInfoTest, StartingLoggedOutRemovesWhatAnEarlierRunLeft) {
    logIn();
    apply(kOverview);
    QVMUser::sharedUser()->setUserId(std::nullopt);
    restart();
    EXPECT_FALSE(info()->isCertificated());
    for (const char* key : {"idChecked", "idNumber", "transpwSetting", "realName"})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_FALSE(secret("idNumber"));
}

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

} // namespace
