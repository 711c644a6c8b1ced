#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "shell/base/KKTableViewController.h"

class QVMMyInfoModel;
class QVMPersonalFooterView;

// The personal page ("个人信息"), the logged-in user's hub: a head row
// (picture and masked name, leading to the account details), the invitation
// row while the service runs an activity, the account rows (safety, coupons,
// bank cards, risk tolerance) and the platform rows (help, contact, about,
// safety); under them "安全退出" and the hotline, and the settings at the
// right of the bar. Each appearance asks for the overview and the activity
// again and rebuilds the rows from both answers.
class QVMPersonalViewController : public KKTableViewController {
    FND_CLASS(QVMPersonalViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "个人信息";
    static constexpr const char* kLoginTitle = "登录/注册";
    static constexpr const char* kInviteTitle = "邀请好友";
    static constexpr const char* kAccountSafeTitle = "账户安全";
    static constexpr const char* kCouponsTitle = "优惠券";
    static constexpr const char* kBankCardTitle = "银行卡";
    static constexpr const char* kRiskTitle = "风险承受能力";
    static constexpr const char* kHelpCenterTitle = "帮助中心";
    static constexpr const char* kContactUsTitle = "联系我们";
    static constexpr const char* kAboutUsTitle = "关于我们";
    static constexpr const char* kSafetyTitle = "安全保障";

    static constexpr const char* kLoginEvent = "zoq_click_wd_dl";
    static constexpr const char* kInviteEvent = "zoq_click_wd_yqhy";
    static constexpr const char* kAccountSafeEvent = "zoq_click_wd_zhaq";
    static constexpr const char* kCouponsEvent = "zoq_click_wd_yhj";
    static constexpr const char* kBankCardEvent = "zoq_click_wd_yhk";
    static constexpr const char* kRiskEvent = "zoq_click_wd_fxpc";
    static constexpr const char* kHelpCenterEvent = "zoq_click_wd_bzzx";
    static constexpr const char* kContactUsEvent = "zoq_click_wd_lxwm";
    static constexpr const char* kAboutUsEvent = "zoq_click_wd_gywm";
    static constexpr const char* kSafetyEvent = "zoq_click_wd_aqbz";
    static constexpr const char* kLogoutEvent = "zoq_click_sz_tc";

    static constexpr const char* kCouponsPath = "/m/coupons/my_coupons.do";
    static constexpr const char* kRiskTestPath = "/m/risktest/risktest_range.do";
    static constexpr const char* kHelpCenterPath = "/m/account/helpcenter.do";
    static constexpr const char* kAboutUsPath = "/m/account/aboutus.do";
    static constexpr const char* kSafetyPath = "/m/account/safe.do";

    static constexpr const char* kNoIdCheckMessage = "检测到您未实名，评测前需先进行实名认证";
    static constexpr const char* kNoAccountOpenMessage = "检测到您未绑卡，评测前需先进行绑卡";
    static constexpr const char* kLogoutTitle = "确定退出？";
    static constexpr const char* kSettingIcon = "Mine_Setting_Icon";
    static constexpr double kSectionHeaderHeight = 10.01;
    static constexpr double kSectionFooterHeight = 0.01;

    QVMPersonalViewController() = default;

    // The last overview this page loaded, or none.
    std::shared_ptr<QVMMyInfoModel> userInfoModel;
    // The "data" of the last activity answer, or none.
    std::shared_ptr<nlohmann::json> activeDictionary;

    // The menu titles by group: the invitation, the account rows, the platform rows.
    const std::vector<std::vector<std::string>>& titleArray();
    const KKTableViewDataSourcePtr& personDataSource() const { return personDataSource_; }
    // Made on first use.
    const std::shared_ptr<QVMPersonalFooterView>& footerView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Rebuilds the rows from the login state, the overview and the activity, and shows them.
    void localData();
    // An activity runs: an object with at least one entry holding "url" and "name", whatever their values.
    static bool whetherActive(const nlohmann::json* activity);
    bool isActive() const { return whetherActive(activeDictionary.get()); }

    void getAccountInfo();
    // Keeps a usable overview (copied into the account info), then rebuilds the rows.
    void doWithResponseData(const nlohmann::json& reply);
    void getActiveInfo();
    // The settings item at the right of the bar.
    void loadNavigationRightButton();
    void didPressedNavigationRightButton();

    void didPressedItem(const ui::IndexPath& indexPath);
    void headClick();
    void inviteFriends();
    void inviteFriendsH5();
    // The account rows: a login first when nobody is logged in.
    void myAccountSafe();
    void accountSafe();
    void openMyCoupons();
    void showCards();
    // By the shared account info: certified with a trade password, the card
    // list; certified without, the first trade password, then the list; not
    // certified, the real-name form first (its cancel returns here).
    void myBankList();
    // The card list, whose back button returns to this page.
    void pushToBankViewController();
    void riskTolerance();
    // By this page's overview: certified and with a bound card, the risk test;
    // else the alert that leads there.
    void checkAccountOpen();
    void loginWithNoIdCheck();
    void loginWithNoAccountOpen();
    void helpCenter();
    void contactUS();
    void aboutUS();
    void safetyPage();
    // Records the key (when there is one), then opens the path on the API host.
    void openH5(const std::string& path, const std::optional<std::string>& trackAction);

    void didPressetExitButton();
    void didPressedCustomerService();

    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;

private:
    std::shared_ptr<QVMPersonalViewController> strongSelf() {
        return std::static_pointer_cast<QVMPersonalViewController>(self());
    }
    // Runs the action now, or after a login and once the login screen is gone.
    void afterLogin(std::function<void(QVMPersonalViewController&, bool loggedInBefore)> action);
    // The first trade password, then the card list.
    void setTradePasswordThenCards();

    std::vector<std::vector<std::string>> titleArray_;
    KKTableViewDataSourcePtr personDataSource_;
    std::shared_ptr<QVMPersonalFooterView> footerView_;
    fnd::ObserverToken logoutObserver_;
};
