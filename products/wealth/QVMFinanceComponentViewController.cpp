/*
 * Builds the wealth tab's root screen from two lazily made child screens, a segmented control
 * placed on the shared navigation bar, and bar button items. Every switch between the lists goes
 * through segmentClick. It compares the selected index with currentSegmentIndx_, sets the right
 * bar item, closes the target child's menu and calls replaceController. replaceController runs the
 * platform transition and changes the parent bookkeeping and currentVC_ only when the transition
 * completes. turnToState and the exit-web-view notification drive that same path from code, and
 * the appear and disappear hooks show and hide the control because it lives on the bar rather than
 * in this screen's view.
 */
#include "products/wealth/QVMFinanceComponentViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "products/wealth/QVMFundViewController.h"
#include "products/wealth/QVMQueryViewController.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/QVMTabBarController.h"
#include "shell/scan/ScanViewController.h"

FND_REGISTER_CLASS(QVMFinanceComponentViewController);

namespace {

constexpr double kTitleSize = 14;
constexpr double kSegmentHeight = 29;
constexpr double kRaise = 20;

} // namespace

std::shared_ptr<QVMFinanceComponentViewController> QVMFinanceComponentViewController::create() {
    return std::make_shared<QVMFinanceComponentViewController>();
}

// The handler can reach turnToState and the child getters, and both of them create the control and
// the children on demand.
QVMFinanceComponentViewController::QVMFinanceComponentViewController() {
    // Observed from init on; the token goes with the screen, so the raw pointer is safe.
    exitObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMTabBarController::kExitWebViewNotification,
        [this](const fnd::Notification& n) { h5TurnToTPK(n.info()); });
}

// Only the first call creates the child, so its frame is copied from this view just once; later
// size changes rely on the autoresizing masks set in viewDidLoad.
template <typename Child>
void QVMFinanceComponentViewController::makeChild(std::shared_ptr<Child>& child) {
    if (child) return;
    child = Child::create();
    child->view()->setFrame(view()->frame());
}

const std::shared_ptr<QVMQueryViewController>& QVMFinanceComponentViewController::queryVC() {
    makeChild(queryVC_);
    return queryVC_;
}

const std::shared_ptr<QVMFundViewController>& QVMFinanceComponentViewController::fundVC() {
    makeChild(fundVC_);
    return fundVC_;
}

// The control is made on first use and then reused. Its width is two segments, 2 × 100 = 200
// points, and its height is 29.
const std::shared_ptr<ui::SegmentedControl>& QVMFinanceComponentViewController::segmentControler() {
    if (!segmentControler_) {
        segmentControler_ = ui::SegmentedControl::create({kQueryTitle, kFundTitle});
        segmentControler_->setFrame(ui::Rect(0, 0, 2 * kSegmentWidth, kSegmentHeight));
        segmentControler_->setFont(gfx::Font::systemFont(kTitleSize));
        segmentControler_->setTintColor(ext::colorWithHEX(0xFFFFFF));
        segmentControler_->setSelectedTitleColor(ext::colorWithHEX(0x37434F));
    }
    return segmentControler_;
}

// The action captures a weak pointer because searchItem_ holds the item; a strong capture of the
// screen in its closure would form a cycle.
const std::shared_ptr<ui::BarButtonItem>& QVMFinanceComponentViewController::searchItem() {
    if (!searchItem_) {
        std::weak_ptr<QVMFinanceComponentViewController> weak =
            std::static_pointer_cast<QVMFinanceComponentViewController>(self());
        searchItem_ = ui::BarButtonItem::initWithImage(gfx::Image::named("find"), ui::BarButtonItemStyle::Plain, self(),
                                                       "searchButtonClick", [weak](ui::BarButtonItem&) {
                                                           if (auto me = weak.lock()) me->searchButtonClick();
                                                       });
    }
    return searchItem_;
}

// This item is built the same way as the search item, with a weak capture so the stored item does
// not keep the screen alive.
const std::shared_ptr<ui::BarButtonItem>& QVMFinanceComponentViewController::scanButtonItem() {
    if (!scanButtonItem_) {
        std::weak_ptr<QVMFinanceComponentViewController> weak =
            std::static_pointer_cast<QVMFinanceComponentViewController>(self());
        scanButtonItem_ = ui::BarButtonItem::initWithImage(gfx::Image::named("scan"), ui::BarButtonItemStyle::Plain,
                                                           self(), "scanItemClick", [weak](ui::BarButtonItem&) {
                                                               if (auto me = weak.lock()) me->scanItemClick();
                                                           });
    }
    return scanButtonItem_;
}

// Both children become child controllers here, but only the query list's view is added and
// recorded as current; the fund list's view joins later through replaceController.
void QVMFinanceComponentViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // The switch stands in the bar's middle, so the screen has no title of its own.
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    auto me = self();
    addChildViewController(queryVC());
    addChildViewController(fundVC());
    placeSegmentControl();
    std::weak_ptr<QVMFinanceComponentViewController> weak =
        std::static_pointer_cast<QVMFinanceComponentViewController>(me);
    segmentControler()->addTarget(me, "segmentClick", ui::ControlEventValueChanged, [weak] {
        auto screen = weak.lock();
        if (screen) screen->segmentClick(*screen->segmentControler());
    });
    // currentSegmentIndx_ already starts at 0, so even if this selection fires the action,
    // segmentClick returns at its index check.
    segmentControler()->setSelectedSegmentIndex(0);
    queryVC()->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    fundVC()->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(queryVC()->view());
    currentVC_ = queryVC();
}

// The guard makes this a no-op without a navigation controller or once the control has a
// superview, so the calls from viewDidLoad and viewWillAppear add it only once. Example: a bar
// centre of (187.5, 42) places the control at (187.5, 22).
void QVMFinanceComponentViewController::placeSegmentControl() {
    auto nav = navigationController();
    if (!nav || segmentControler()->superview()) return;
    const auto& bar = nav->navigationBar();
    bar->addSubview(segmentControler());
    // The bar sits below the 20-point status bar: its centre raised by that is its middle.
    const ui::Point centre = bar->center();
    segmentControler()->setCenter({centre.x, centre.y - kRaise});
}

void QVMFinanceComponentViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    HTObservePointRecoder::recorderStatusWithKey(kInEvent);
    // A screen loaded before it had a navigation controller places the switch now.
    placeSegmentControl();
    // The control is undone from viewWillDisappear's hiding here, since it sits on the shared bar
    // and would otherwise stay visible over screens pushed on top, such as search and scan.
    segmentControler()->setHidden(false);
}

void QVMFinanceComponentViewController::viewWillDisappear(bool animated) {
    QVMBaseViewController::viewWillDisappear(animated);
    HTObservePointRecoder::recorderStatusWithKey(kOutEvent);
    segmentControler()->setHidden(true);
}

// A repeat of the current index does nothing. Any index other than 0 counts as the fund list, and
// the stored index changes before the transition starts.
void QVMFinanceComponentViewController::segmentClick(ui::SegmentedControl& control) {
    const int64_t index = control.selectedSegmentIndex();
    if (index == currentSegmentIndx_) return;
    currentSegmentIndx_ = index;
    if (index != 0) {
        HTObservePointRecoder::recorderStatusWithKey(kFundEvent);
        navigationItem()->setRightBarButtonItem(searchItem());
        fundVC()->closeMenu();
        // currentVC_ is passed by reference, but replaceController's completion captures
        // oldController by copy, so the later assignment to currentVC_ does not change the
        // controller it removes.
        replaceController(currentVC_, fundVC());
    } else {
        HTObservePointRecoder::recorderStatusWithKey(kQueryEvent);
        navigationItem()->setRightBarButtonItem(nullptr);
        queryVC()->closeMenu();
        replaceController(currentVC_, queryVC());
    }
}

// Null controllers, or the same controller on both sides, end the call before anything changes.
// The transition has zero duration and no animation block. The completion keeps both controllers
// alive by copy and holds the screen weakly. An unfinished transition puts currentVC_ back to the
// old controller, while a finished one completes the child moves and then records the new
// controller.
void QVMFinanceComponentViewController::replaceController(const ui::ViewControllerPtr& oldController,
                                                          const ui::ViewControllerPtr& newController) {
    if (!oldController || !newController || oldController == newController) return;
    addChildViewController(newController);
    std::weak_ptr<QVMFinanceComponentViewController> weak =
        std::static_pointer_cast<QVMFinanceComponentViewController>(self());
    transitionFromViewController(oldController, newController, 0, nullptr,
                                 [weak, oldController, newController](bool finished) {
                                     auto me = weak.lock();
                                     if (!me) return;
                                     if (!finished) {
                                         me->currentVC_ = oldController;
                                         return;
                                     }
                                     newController->didMoveToParentViewController(me);
                                     oldController->willMoveToParentViewController(nullptr);
                                     oldController->removeFromParentViewController();
                                     me->currentVC_ = newController;
                                 });
}

// Alpha is set to 1 so the screen is visible. segmentClick is called directly so the switch
// happens whether or not setting the index fires the control's action, and its index check makes a
// second call harmless.
void QVMFinanceComponentViewController::turnToState(int index) {
    view()->setAlpha(1.0);
    segmentControler()->setSelectedSegmentIndex(index);
    segmentClick(*segmentControler());
}

void QVMFinanceComponentViewController::turnToQueryState() { turnToState(0); }

void QVMFinanceComponentViewController::turnToFundState() { turnToState(1); }

// Example: {"target":"licai_fund"} selects tab 1, shows the fund list and resets it. A non-object,
// a missing or non-string target, or any other value is ignored. The tab changes only when the app
// delegate and tab controller exist, but the list switch still happens without them.
void QVMFinanceComponentViewController::h5TurnToTPK(const nlohmann::json& object) {
    if (!object.is_object()) return;
    const auto it = object.find("target");
    if (it == object.end() || !it->is_string()) return;
    const std::string target = it->get<std::string>();
    if (target != "licai_tpk" && target != "licai_fund") return;
    if (auto app = AppDelegate::shared(); app && app->tabController()) app->tabController()->changeToIndex(1);
    if (target == "licai_tpk") {
        turnToQueryState();
        queryVC()->resetOriginState();
    } else {
        turnToFundState();
        fundVC()->resetOriginState();
    }
}

// Both search and scan are pushed with the bottom bar hidden; nothing is pushed when this screen
// has no navigation controller.
void QVMFinanceComponentViewController::searchButtonClick() {
    HTObservePointRecoder::recorderStatusWithKey(kSearchEvent);
    auto search = QVMSearchFundViewController::create();
    search->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(search, true);
}

void QVMFinanceComponentViewController::scanItemClick() {
    auto scan = ScanViewController::create();
    scan->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(scan, true);
}
