#include "mine/page/QVMMineViewController.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineAssetInfoView.h"
#include "mine/page/QVMMineLoginedView.h"
#include "mine/page/QVMMineNavigationView.h"
#include "mine/page/QVMMineUnLoginView.h"
#include "mine/personal/QVMMinePlatformViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/advert/QVMShadeGuideView.h"

FND_REGISTER_CLASS(QVMMineViewController);

namespace {

// Heights at 667 points, scaled with the screen.
constexpr double kUnLoginHeight = 168;
constexpr double kDesignHeight = 667;
constexpr double kNavigationHeight = 64;

} // namespace

void QVMMineViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle("我的");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    shadeView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, kShadeShowedKey);
}

void QVMMineViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    showNavigationLeftButton();
    if (QVMUser::sharedUser()->isLogin()) {
        // The figures of the last load until this one answers.
        setTableHeader(loginedView());
        navigationView()->setButtonType(0);
        loadUIData();
    } else {
        setTableHeader(unLoginView());
        navigationView()->setButtonType(1);
        assetModel_ = nullptr;
        tableView->reloadData();
    }
}

void QVMMineViewController::viewDidDisappear(bool animated) {
    QVMBaseTableViewController::viewDidDisappear(animated);
    // The strip is closed whenever the page is off screen.
    const auto& arrow = loginedView()->assetInfoView()->arrowButton();
    if (arrow->isSelected()) didPressedArrowButton(arrow);
}

const std::shared_ptr<QVMMineNavigationView>& QVMMineViewController::navigationView() {
    if (!navigationView_)
        navigationView_ =
            QVMMineNavigationView::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, kNavigationHeight));
    return navigationView_;
}

const std::shared_ptr<QVMMineLoginedView>& QVMMineViewController::loginedView() {
    if (!loginedView_) {
        loginedView_ = QVMMineLoginedView::create(
            ui::Rect(0, 0, gfx::Screen::main()->size().width, QVMMineLoginedView::closedHeight()));
        std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
        const auto& arrow = loginedView_->assetInfoView()->arrowButton();
        std::weak_ptr<ui::Button> weakArrow = arrow;
        arrow->addTarget(self(), "didPressedArrowButton:", ui::ControlEventTouchUpInside, [weak, weakArrow] {
            auto screen = weak.lock();
            auto button = weakArrow.lock();
            if (screen && button) screen->didPressedArrowButton(button);
        });
    }
    return loginedView_;
}

const std::shared_ptr<QVMMineUnLoginView>& QVMMineViewController::unLoginView() {
    if (!unLoginView_) {
        const auto size = gfx::Screen::main()->size();
        unLoginView_ = QVMMineUnLoginView::create(ui::Rect(0, 0, size.width, size.height * kUnLoginHeight / kDesignHeight));
        std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
        unLoginView_->tapHeaderImageBlock = [weak] {
            if (auto screen = weak.lock()) screen->showLogin({});
        };
    }
    return unLoginView_;
}

void QVMMineViewController::setTableHeader(const ui::ViewPtr& header) { tableView->setTableHeaderView(header); }

void QVMMineViewController::loadUIData() {
    if (!QVMUser::sharedUser()->isLogin()) {
        setTableHeader(unLoginView());
        return;
    }
    requestDataCompeletionBlock([] {});
}

void QVMMineViewController::requestDataCompeletionBlock(std::function<void()> then) {
    // The answer keeps the page until it has been applied.
    auto screen = std::static_pointer_cast<QVMMineViewController>(self());
    const auto ticket = std::make_pair(++assetRequests_, QVMUser::sharedUser()->userId());
    QVMAssetHandler::getTotalAssetWithBlock(
        [screen, ticket, then = std::move(then)](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            // A slow answer never overwrites a later one, nor shows its
            // figures once its user has logged out.
            if (ticket != std::make_pair(screen->assetRequests_, QVMUser::sharedUser()->userId())) return;
            // A failure keeps the last summary; so does an end without any
            // reply, which is no success either.
            if (!error && reply.is_object()) {
                auto data = reply.find("data");
                screen->assetModel_ = data != reply.end() ? QVMAssetModel::fromJSON(*data) : nullptr;
            }
            const auto& model = screen->assetModel_;
            const std::optional<double> none;
            const auto& header = screen->loginedView();
            if (model)
                header->setSubviewsPropertiesWithTotal(model->total, model->lastIncome, model->totalIncome,
                                                       model->totalTransit);
            else
                header->setSubviewsPropertiesWithTotal(none, none, none, none);
            screen->setTableHeader(header);
            screen->tableView->reloadData();
            if (then) then();
        });
}

void QVMMineViewController::showLogin(std::function<void()> then) {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    showLoginViewController([weak, then = std::move(then)] {
        if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true, then);
    });
}

void QVMMineViewController::didPressedArrowButton(const std::shared_ptr<ui::Button>& arrow) {
    if (!arrow) return;
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    loginedView()->setAssetInfoView(arrow->isSelected(), [weak, arrow] {
        arrow->setSelected(!arrow->isSelected());
        if (auto screen = weak.lock()) screen->setTableHeader(screen->loginedView());
    });
}

void QVMMineViewController::showNavigationLeftButton() {
    const bool login = QVMUser::sharedUser()->isLogin();
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithImage(
        gfx::Image::named(login ? kPersonalIcon : kPlatformIcon), ui::BarButtonItemStyle::Plain, self(),
        "didPressedLeftButton", [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->didPressedLeftButton();
        }));
}

void QVMMineViewController::didPressedLeftButton() {
    // The login state may have changed since the item was set.
    if (QVMUser::sharedUser()->isLogin()) {
        auto personal = std::make_shared<QVMPersonalViewController>();
        personal->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController()) nav->pushViewController(personal, true);
        return;
    }
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kPlatformEvent));
    auto platform = std::make_shared<QVMMinePlatformViewController>();
    platform->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(platform, true);
}
