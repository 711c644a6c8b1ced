#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mine/assets/QVMAssetSummaryRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/widgets/QVMRemoteImage.h"

class QVMAssetModel;
class QVMMineCellButton;
class QVMMineFooterview;
class QVMMineLoginedView;
class QVMMineNavigationView;
class QVMMineProtocol;
class QVMMineUnLoginView;
class QVMShadeGuideView;
namespace ui {
class Button;
class Control;
class TableView;
} // namespace ui

// The mine tab's root ("我的账户"): the header for the login state (the asset
// summary, or the login prompt), the wallet row, the product entries and the
// advert under them. Every account page it opens is an H5 page behind one
// gate: the entry's event, then the login, then the real-name check. The
// summary and the advert are loaded on every appearance and every pull.
class QVMMineViewController : public QVMBaseViewController {
    FND_CLASS(QVMMineViewController, QVMBaseViewController)

public:
    static constexpr const char* kTitle = "我的账户";
    static constexpr const char* kShadeShowedKey = "kQVMMineShadeViewShowed";
    static constexpr const char* kPersonalIcon = "Mine_Personal_Icon";
    static constexpr const char* kPlatformIcon = "Mine_MORE_Icon";
    static constexpr const char* kPlatformEvent = "zoq_click_wd_ptxx";
    static constexpr const char* kAdEvent = "zoq_click_wd_ad";
    static constexpr const char* kWalletPath = "/m/fjq/mywallet.do";
    static constexpr const char* kWalletEvent = "zoq_click_zc_fjq";
    static constexpr const char* kRechargePath = "/m/fjq/recharge.do";
    static constexpr const char* kWithdrawPath = "/m/fjq/withdraw.do";
    static constexpr const char* kRoboTitle = "智能投顾";
    static constexpr const char* kRoboAccountPath = "/m/fintech/account/fintech_account.do";
    static constexpr const char* kParentsTitle = "父母理财";
    static constexpr size_t kRoboTabIndex = 2;

    // A product entry's page and analytics key, by the entry's title.
    struct ProductEntry {
        const char* title;
        const char* path;
        const char* event;
    };
    static const std::vector<ProductEntry>& productEntries();

    QVMMineViewController() = default;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Each made on first use and kept.
    const std::shared_ptr<QVMMineNavigationView>& navigationView();
    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<QVMMineLoginedView>& loginedView();
    const std::shared_ptr<QVMMineUnLoginView>& unLoginView();
    const std::shared_ptr<QVMMineFooterview>& footerView();
    const std::shared_ptr<QVMMineProtocol>& protocol();
    // The coach mark while it shows, else nullptr.
    const std::shared_ptr<QVMShadeGuideView>& guideView() const { return guideView_; }
    // The last asset summary loaded, or nullptr.
    const std::shared_ptr<QVMAssetModel>& assetModel() const { return assetModel_; }
    // The link of the advert the footer shows, or none.
    const std::optional<std::string>& adPicLink() const { return adPicLink_; }

    // The header for the login state; a logged-in user's summary is loaded.
    void loadUIData();
    // The total-asset request; its answer goes into the header and the rows,
    // then `then` runs. An answer that a later request or a logout has
    // overtaken is dropped, `then` with it.
    void requestDataCompeletionBlock(std::function<void()> then);
    // The mine advert into the footer; no advert, or one without a real
    // link, leaves the footer as it is.
    void requestAd();
    void setupRefreshHeader();
    // Stops the pull-to-refresh header when it is refreshing.
    void endRefresh();

    // The left bar item for the login state, set on every appearance.
    void showNavigationLeftButton();
    // The item for the given login state (a logout is announced before the
    // user's fields are gone).
    void showNavigationLeftButton(bool login);
    void didPressedLeftButton();
    // Opens the pending-amount strip, or closes it when the arrow is selected.
    void didPressedArrowButton(const std::shared_ptr<ui::Button>& arrow);

    // The wallet row and its two buttons.
    void didPressedRechargeButton(ui::Control& sender);
    void didPressedWithdrawButton(ui::Control& sender);
    void didPressedFJQAction();
    // Target the page at each button; a button already targeted acts once all
    // the same.
    void setFinanceActions(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons);
    void setIntelligenceActions(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons);
    // Each entry by its title; other titles do nothing.
    void didPressedFinanceProduct(const QVMMineCellButton& button);
    void didPressedIntelligenceProduct(const QVMMineCellButton& button);

    // The gate: the event first (none: nothing recorded), then the login and
    // the real-name check as needed, then the H5 page. A cancelled login or
    // check opens nothing.
    void openH5(const std::string& path, const std::optional<std::string>& event);
    // Presents the login; its success closes it and then runs `then`.
    void showLogin(std::function<void()> then);
    // Presents the real-name check; its success closes it and runs `then` at once.
    void showUserAuth(std::function<void()> then);
    // The advert's page, recorded, without any gate.
    void openAdUrl(const std::string& url);

    void layoutPageSubviews();

private:
    using EntryAction = void (QVMMineViewController::*)(const QVMMineCellButton&);
    // The page as the buttons' target for the action, which the handler carries out.
    void targetEntries(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons, const std::string& action,
                       EntryAction handler);
    // The header into the table again, so the table takes its height.
    void setTableHeader(const ui::ViewPtr& header);
    // The summary of the page and of the table.
    void setAssetModel(std::shared_ptr<QVMAssetModel> model);
    // At logout: no summary, the logged-in header as new.
    void cleanData();
    void showLoggedOut();

    std::shared_ptr<QVMMineNavigationView> navigationView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<QVMMineLoginedView> loginedView_;
    std::shared_ptr<QVMMineUnLoginView> unLoginView_;
    std::shared_ptr<QVMMineFooterview> footerView_;
    std::shared_ptr<QVMShadeGuideView> guideView_;
    std::shared_ptr<QVMMineProtocol> protocol_;
    std::shared_ptr<QVMAssetModel> assetModel_;
    std::optional<std::string> adPicLink_;
    QVMAssetSummaryRequest summary_;
    QVMRemoteImage adImage_;
    fnd::ObserverToken logoutObserver_;
};
