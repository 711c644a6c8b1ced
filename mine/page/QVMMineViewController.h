#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "shell/base/QVMBaseTableViewController.h"

class QVMAssetModel;
class QVMMineLoginedView;
class QVMMineNavigationView;
class QVMMineUnLoginView;
class QVMShadeGuideView;
namespace ui {
class Button;
}

// The mine tab's root ("我的"). For now: its tab item, the mine coach mark,
// the table header for the login state, and the left bar item: the personal
// page for a logged-in user, the platform information page otherwise. The
// logged-out header asks for the login; the logged-in one shows the asset
// summary, loaded on every appearance, with its pending-amount strip.
class QVMMineViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMMineViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMMineShadeViewShowed";
    static constexpr const char* kPersonalIcon = "Mine_Personal_Icon";
    static constexpr const char* kPlatformIcon = "Mine_MORE_Icon";
    static constexpr const char* kPlatformEvent = "zoq_click_wd_ptxx";

    QVMMineViewController() = default;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    const std::shared_ptr<QVMShadeGuideView>& shadeView() const { return shadeView_; }

    // Each made on first use and kept.
    const std::shared_ptr<QVMMineNavigationView>& navigationView();
    const std::shared_ptr<QVMMineLoginedView>& loginedView();
    const std::shared_ptr<QVMMineUnLoginView>& unLoginView();
    // The last asset summary loaded, or nullptr.
    const std::shared_ptr<QVMAssetModel>& assetModel() const { return assetModel_; }

    // The header for the login state; a logged-in user's summary is loaded.
    void loadUIData();
    // The total-asset request; its answer goes into the header, then `then`
    // runs. An answer that a later request or a logout has overtaken is
    // dropped, `then` with it.
    void requestDataCompeletionBlock(std::function<void()> then);
    // Presents the login; its success closes it and then runs `then`.
    void showLogin(std::function<void()> then);
    // Opens the pending-amount strip, or closes it when the arrow is selected.
    void didPressedArrowButton(const std::shared_ptr<ui::Button>& arrow);
    // The left bar item for the login state, set on every appearance.
    void showNavigationLeftButton();
    void didPressedLeftButton();

private:
    // The header into the table again, so the table takes its height.
    void setTableHeader(const ui::ViewPtr& header);

    std::shared_ptr<QVMShadeGuideView> shadeView_;
    std::shared_ptr<QVMMineNavigationView> navigationView_;
    std::shared_ptr<QVMMineLoginedView> loginedView_;
    std::shared_ptr<QVMMineUnLoginView> unLoginView_;
    std::shared_ptr<QVMAssetModel> assetModel_;
    // Counts the total-asset requests, so only the latest one's answer shows.
    uint64_t assetRequests_ = 0;
};
