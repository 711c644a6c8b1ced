/*
 * Runs the robo-advisor tab. viewDidLoad builds a scroll view holding the closed picture and the
 * guide, pins it to the page, installs pull to refresh and shows the view that the handler's
 * current switch value calls for. Each appearance hides the navigation bar and asks the handler to
 * fetch the switch; the reply ends any refresh and swaps the views. Callbacks hold only a weak
 * reference, so a released tab ignores late replies. The guide's start button goes through openH5,
 * which asks for a login first when needed.
 */
#include "products/robo/QVMRoboAdvisorViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "products/robo/QVMRoboAdvisorGuideView.h"

FND_REGISTER_CLASS(QVMRoboAdvisorViewController);

QVMRoboAdvisorViewController::QVMRoboAdvisorViewController() = default;

QVMRoboAdvisorViewController::~QVMRoboAdvisorViewController() {
    // Cancels a pull's delayed switch request that is still pending.
    if (refreshTimer_) refreshTimer_->invalidate();
}

std::weak_ptr<QVMRoboAdvisorViewController> QVMRoboAdvisorViewController::weakTab() {
    // Needs the controller to be owned by a shared_ptr; callbacks store the result so they do not
    // keep the tab alive.
    return std::static_pointer_cast<QVMRoboAdvisorViewController>(self());
}

std::shared_ptr<ui::ScrollView> QVMRoboAdvisorViewController::scrollView() {
    if (!scrollView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        scrollView_ = ui::ScrollView::create();
        scrollView_->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setContentSize({screen.width, screen.height - 48});
    }
    return scrollView_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorViewController::bgImageView() {
    if (!bgImageView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        // The closed picture covers the screen minus the 49 points the tab bar takes.
        bgImageView_ = ui::ImageView::create(ui::Rect(0, 0, screen.width, screen.height - kTabBarRoom));
        bgImageView_->setImage(gfx::Image::named(kClosedPicture));
    }
    return bgImageView_;
}

std::shared_ptr<QVMRoboAdvisorGuideView> QVMRoboAdvisorViewController::guideView() {
    if (!guideView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        guideView_ = QVMRoboAdvisorGuideView::create(ui::Rect(0, 0, screen.width, screen.height - kTabBarRoom));
        // The guide stays hidden until updateCurrentView reads an open switch.
        guideView_->setHidden(true);
        auto weak = weakTab();
        // The closure re-locks the weak pointer, so a press after the tab is released does
        // nothing.
        guideView_->testButton()->addTarget(self(), "didPressedTestButton", ui::ControlEventTouchUpInside, [weak] {
            if (auto tab = weak.lock()) tab->didPressedTestButton();
        });
        guideView_->moreButton()->addTarget(self(), "didPressedMoreButton", ui::ControlEventTouchUpInside, [weak] {
            if (auto tab = weak.lock()) tab->didPressedMoreButton();
        });
    }
    return guideView_;
}

void QVMRoboAdvisorViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // Insets are never adjusted automatically here: the scroll view starts at the top.
    view()->addSubview(scrollView());
    scrollView()->addSubview(bgImageView());
    scrollView()->addSubview(guideView());
    // Layout needs the scroll view already in the page. The refresh header goes on that same
    // scroll view. The first update shows whatever switch value the handler holds before any
    // fetch.
    layoutPageSubviews();
    setupRefreshHeader();
    updateCurrentView();
}

void QVMRoboAdvisorViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // The bar is hidden without animation here and shown again in viewWillDisappear, so screens
    // pushed from this tab keep their bar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The switch is fetched again on every appearance, not only once at load.
    requestRoboAdvisorSwitch();
}

void QVMRoboAdvisorViewController::viewWillDisappear(bool animated) {
    QVMBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void QVMRoboAdvisorViewController::layoutPageSubviews() {
    using A = ui::LayoutAttribute;
    auto scroll = scrollView();
    auto page = view();
    scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto pin = [&](A attr) {
        return ui::LayoutConstraint::constraintWithItem(scroll, attr, ui::LayoutRelation::Equal, page, attr, 1, 0);
    };
    // Width is pinned instead of the right edge; the result is the same full-width scroll view.
    ui::LayoutConstraint::activateConstraints({pin(A::Top), pin(A::Left), pin(A::Bottom), pin(A::Width)});
}

// --- the switch

void QVMRoboAdvisorViewController::requestRoboAdvisorSwitch() {
    // When offline, no request is made, but a running pull is ended so its spinner does not stay.
    if (!net::Reachability::shared()->isReachable()) {
        endRefresh();
        return;
    }
    auto weak = weakTab();
    QVMRoboAdvisorHandler::shareInstance()->getRoboAdvisorSwicth([weak] {
        auto tab = weak.lock();
        if (!tab) return;
        tab->endRefresh();
        // The reply carries no value; updateCurrentView reads the result from the handler's
        // shouldOpen.
        tab->updateCurrentView();
    });
}

void QVMRoboAdvisorViewController::updateCurrentView() {
    isOpen_ = QVMRoboAdvisorHandler::shareInstance()->shouldOpen();
    // Exactly one of the two views is visible at any time: the guide when open, the still picture
    // when closed.
    guideView()->setHidden(!isOpen_);
    bgImageView()->setHidden(isOpen_);
}

void QVMRoboAdvisorViewController::setupRefreshHeader() {
    auto weak = weakTab();
    scrollView()->setRefreshHeader(ui::RefreshHeader::create([weak] {
        auto tab = weak.lock();
        if (!tab) return;
        // The pull waits kRefreshDelay, 0.25 s, before fetching. The timer is kept so the
        // destructor can cancel it.
        tab->refreshTimer_ = fnd::MainQueue::after(kRefreshDelay, [weak] {
            if (auto later = weak.lock()) later->requestRoboAdvisorSwitch();
        });
    }));
}

void QVMRoboAdvisorViewController::endRefresh() {
    auto header = scrollView()->refreshHeader();
    // Ends the pull only if one is running, so calls made from an appearance without a pull do
    // nothing.
    if (header && header->isRefreshing()) header->endRefreshing();
}

// --- buttons

void QVMRoboAdvisorViewController::didPressedTestButton() { openH5(kRiskTestPath, std::nullopt); }

// The introduction opens directly, with no login check and no tracking event.
void QVMRoboAdvisorViewController::didPressedMoreButton() { pushToH5(kIntroductionPath); }

void QVMRoboAdvisorViewController::openH5(const std::string& path, const std::optional<std::string>& trackAction) {
    // An event is recorded only when a key is given; the start button passes none.
    if (trackAction) HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(trackAction);
    if (QVMUser::sharedUser()->isLogin()) {
        pushToH5(path);
        return;
    }
    auto weak = weakTab();
    // For a user who is not logged in, the login screen comes first. Its callback dismisses it and
    // pushes the page only after the dismissal finishes, checking each time that the tab still
    // exists.
    showLoginViewController([weak, path] {
        auto tab = weak.lock();
        if (!tab) return;
        tab->dismissViewControllerAnimated(true, [weak, path] {
            if (auto shown = weak.lock()) shown->pushToH5(path);
        });
    });
}
