/*
 * Shows a full-screen first-run guide of named pictures on the key window, raised above the status
 * bar, with page dots and an enter button on the last page. Tapping the last page or the button,
 * or dragging far enough past the end, fades the guide out; handleGuideFinished then removes the
 * views, restores the window level and tells the weak delegate. Only the pictures in view and the
 * one beside them are loaded at any time. ending_ keeps the finish paths from starting twice, and
 * levelRaised_ keeps the window level from being restored twice.
 */
#include "shell/advert/HTGuideManager.h"

#include <cmath>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"

namespace {

ui::Size screenSize() { return gfx::Screen::main()->bounds().size; }

} // namespace

std::shared_ptr<HTGuideManager> HTGuideManager::showGuidPage(bool animated,
                                                             std::weak_ptr<HTGuideManagerDelegate> delegate) {
    // Made with make_shared before showGuidPage runs, so its weak_from_this and shared_from_this
    // calls have an owner to refer to.
    auto manager = std::make_shared<HTGuideManager>();
    manager->delegate = std::move(delegate);
    manager->showGuidPage(animated);
    return manager;
}

// Four fixed names; showGuideView gives up if any one of them is missing.
std::vector<std::string> HTGuideManager::guidePageNames() { return {"guide_1", "guide_2", "guide_3", "guide_4"}; }

HTGuideManager::~HTGuideManager() {
    // Restores the level and removes views left behind when the guide never reached
    // handleGuideFinished.
    restoreWindowLevel();
    if (guideScrollView_) guideScrollView_->removeFromSuperview();
    if (pageControl_) pageControl_->removeFromSuperview();
}

std::shared_ptr<ui::ScrollView> HTGuideManager::guideScrollView() {
    if (!guideScrollView_) {
        // Made on first use at the screen's bounds, with this manager as its delegate through a
        // weak pointer.
        guideScrollView_ = ui::ScrollView::create(gfx::Screen::main()->bounds());
        guideScrollView_->setPagingEnabled(true);
        guideScrollView_->setShowsHorizontalScrollIndicator(false);
        guideScrollView_->setDelegate(weak_from_this());
    }
    return guideScrollView_;
}

std::shared_ptr<ui::PageControl> HTGuideManager::pageControl() {
    if (!pageControl_) {
        // The initial size is replaced by sizeToFit in showGuideView.
        pageControl_ = ui::PageControl::create(ui::Rect(0, 0, 100, 20));
        pageControl_->setPageIndicatorTintColor(ui::Color::whiteColor());
        pageControl_->setCurrentPageIndicatorTintColor(ext::colorWithHEX(kCurrentPageColor));
        pageControl_->setAutoresizingMask(ui::AutoresizingNone);
    }
    return pageControl_;
}

double HTGuideManager::getButtonBottom() {
    const double h = screenSize().height;
    // Heights must match exactly; any other height, such as 667, gets 60.
    if (h == 480) return 58;
    if (h == 568) return 60;
    if (h == 736) return 80;
    return 60;
}

double HTGuideManager::getPageControllerBottom() {
    const double h = screenSize().height;
    // 480 gives 5, 568 gives 20, and every other height 35.
    if (h == 480) return 5;
    if (h == 568) return 20;
    return 35;
}

void HTGuideManager::showGuidPage(bool animated) { showGuideView(guidePageNames(), animated); }

void HTGuideManager::showUpdateGuidPage(bool) {}

void HTGuideManager::showGuideView(const std::vector<std::string>& imageNames, bool animated) {
    const ui::Size screen = screenSize();
    // totalPage is set first, as scrollViewDidScroll uses it to hide the dots.
    totalPage = static_cast<long>(imageNames.size());
    std::weak_ptr<HTGuideManager> weak = weak_from_this();
    // One recognizer, attached only to the last page.
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto manager = weak.lock()) manager->imageScrollviewGesture();
    });

    auto scrollView = guideScrollView();
    for (size_t i = 0; i < imageNames.size(); ++i) {
        // A missing picture ends the guide before the window level is raised; pages made so far
        // are dropped by handleGuideFinished.
        if (!gfx::Image::isNamedAvailable(imageNames[i])) {  // a guide with a hole in it is no guide
            handleGuideFinished();
            return;
        }
        ui::Rect frame = scrollView->frame();
        // Pages sit one screen width apart: the third page's x is twice the width.
        frame.origin.x = static_cast<double>(i) * screen.width;
        auto page = ui::ImageView::create(frame);
        if (i + 1 == imageNames.size()) {
            page->setUserInteractionEnabled(true);
            page->addGestureRecognizer(tap);
            // The button frame uses the last page's offset, so it is centred on that page.
            makeEnterButton(frame.origin.x);
        }
        scrollView->addSubview(page);
        pages_.push_back(page);
    }
    pageNames_ = imageNames;
    scrollView->setContentSize(ui::Size{screen.width * static_cast<double>(imageNames.size()),
                                        scrollView->frame().size.height});
    scrollView->layer()->addAnimation({"fade", kTransitionDuration}, kTransitionKey);
    // At offset 0 this loads pages 0 and 1 before the guide is shown.
    showPicturesNearOffset();

    auto window = ui::Window::keyWindow();
    // With no key window the guide finishes at once, and the delegate is still told.
    if (!window) {
        handleGuideFinished();
        return;
    }
    // The old level is saved so restoreWindowLevel can put it back; the window itself is held only
    // weakly.
    savedWindowLevel_ = window->windowLevel();
    window->setWindowLevel(ui::kWindowLevelStatusBar + 1);
    raisedWindow_ = window;
    levelRaised_ = true;
    window->addSubview(scrollView);

    auto dots = pageControl();
    dots->setNumberOfPages(static_cast<int>(imageNames.size()));
    dots->sizeToFit();
    window->addSubview(dots);
    ui::Rect dotsFrame = dots->frame();
    dotsFrame.origin.x = (screen.width - dotsFrame.size.width) / 2;
    // Centred across the screen, its bottom getPageControllerBottom above the screen's bottom.
    dotsFrame.origin.y = screen.height - getPageControllerBottom() - dotsFrame.size.height;
    dots->setFrame(dotsFrame);

    // Starts transparent and fades in over kShowDuration, or appears at once when not animated.
    scrollView->setAlpha(0);
    if (animated)
        ui::View::animateWithDuration(kShowDuration, [scrollView] { scrollView->setAlpha(1); });
    else
        scrollView->setAlpha(1);
}

void HTGuideManager::makeEnterButton(double pageOffset) {
    const ui::Size screen = screenSize();
    enterButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    enterButton_->setBackgroundColor(ui::Color::redColor());
    enterButton_->setTitle("立即体验", ui::ControlStateNormal);
    enterButton_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    enterButton_->setTitleColor(ext::colorWithHEX(0xFF3C4C), ui::ControlStateHighlighted);
    // floor keeps the 165-wide button on whole points: width 320 on page offset 960 gives x =
    // floor(960 + 77.5) = 1037.
    enterButton_->setFrame(ui::Rect(std::floor(pageOffset + (screen.width - 165) / 2),
                                    screen.height - getButtonBottom(), 165, 41));
    std::weak_ptr<HTGuideManager> weak = weak_from_this();
    // The action holds a weak pointer, so the button does not keep the manager alive.
    enterButton_->addTarget(enterButton_, "btnEnterAction", ui::ControlEventTouchUpInside, [weak] {
        if (auto manager = weak.lock()) manager->btnEnterAction();
    });
}

void HTGuideManager::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Callbacks from any other scroll view are ignored.
    if (&scrollView != guideScrollView_.get()) return;
    const double x = scrollView.contentOffset().x;
    // The first page cannot be pulled away.
    if (x < 0) {
        scrollView.setBackgroundColor(ui::Color::whiteColor());
        // Turning scrolling off ends the pull; it is turned on again by the next callback with x
        // at or past 0.
        scrollView.setScrollEnabled(false);
    } else {
        scrollView.setBackgroundColor(ui::Color::clearColor());
        scrollView.setScrollEnabled(true);
    }
    if (pageControl_)
        pageControl_->setHidden(x > screenSize().width * (static_cast<double>(totalPage) - 1.5));
    showPicturesNearOffset();
}

void HTGuideManager::showPicturesNearOffset() {
    if (!guideScrollView_ || pages_.empty()) return;
    const double width = guideScrollView_->frame().size.width;
    if (width <= 0) return;
    // The pages in view; at rest that is one page, and the next one is made
    // ready. Never more than two pictures at a time.
    const double x = guideScrollView_->contentOffset().x;
    // x = 480 with width 320 gives pages 1 and 2; at rest x = 320 gives first and last both 1, so
    // the next page, 2, is added.
    const long first = static_cast<long>(std::floor(x / width));
    long last = static_cast<long>(std::ceil(x / width));
    if (last == first) ++last;
    auto inView = [&](size_t i) { return static_cast<long>(i) >= first && static_cast<long>(i) <= last; };
    // Pictures go before others come, so the two never overlap.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (!inView(i) && pages_[i]->image()) pages_[i]->setImage(nullptr);
    for (size_t i = 0; i < pages_.size(); ++i)
        if (inView(i) && !pages_[i]->image()) pages_[i]->setImage(gfx::Image::named(pageNames_[i]));
}

void HTGuideManager::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != guideScrollView_.get()) return;
    const double width = scrollView.frame().size.width;
    if (width <= 0) return;
    // Truncates the offset; at rest it is a whole number of pages.
    currentPage = static_cast<long>(scrollView.contentOffset().x / width);
    if (pageControl_) pageControl_->setCurrentPage(static_cast<int>(currentPage));
}

void HTGuideManager::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView != guideScrollView_.get() || ending_) return;
    // contentSize minus the screen width is the last page's offset, so the guide ends once a drag
    // is released more than kDragEndDistance beyond it.
    const double limit = scrollView.contentSize().width - screenSize().width + kDragEndDistance;
    if (scrollView.contentOffset().x <= limit) return;
    restoreWindowLevel();
    // Only hidden from view here; pageControl_ itself is dropped in handleGuideFinished.
    if (pageControl_) pageControl_->removeFromSuperview();
    fadeOutAndFinish(kDragEndDuration);
}

void HTGuideManager::imageScrollviewGesture() {
    // A second tap or button press during the fade does nothing.
    if (ending_) return;
    if (pageControl_) pageControl_->removeFromSuperview();
    pageControl_.reset();
    restoreWindowLevel();
    fadeOutAndFinish(kTapEndDuration);
}

// The enter button finishes the guide the same way as a tap on the last page.
void HTGuideManager::btnEnterAction() { imageScrollviewGesture(); }

void HTGuideManager::fadeOutAndFinish(double duration) {
    // Set before the fade so taps and drags during it are ignored.
    ending_ = true;
    auto scrollView = guideScrollView_;
    if (!scrollView) {
        handleGuideFinished();
        return;
    }
    // The fade keeps the manager until the delegate has been told.
    auto keep = shared_from_this();
    ui::View::animateWithDuration(
        duration, [scrollView] { scrollView->setAlpha(0); }, [keep](bool) { keep->handleGuideFinished(); });
}

void HTGuideManager::restoreWindowLevel() {
    if (!levelRaised_) return;
    // The flag is cleared before restoring, so later calls, such as the destructor's, do nothing.
    levelRaised_ = false;
    if (auto window = raisedWindow_.lock()) window->setWindowLevel(savedWindowLevel_);
}

void HTGuideManager::handleGuideFinished() {
    ending_ = true;
    restoreWindowLevel();
    if (guideScrollView_) guideScrollView_->removeFromSuperview();
    guideScrollView_.reset();
    if (pageControl_) pageControl_->removeFromSuperview();
    pageControl_.reset();
    // Pictures are released before the pages are dropped.
    for (auto& page : pages_) page->setImage(nullptr);
    pages_.clear();
    // The delegate is told last, after all teardown; if it is gone no one is told.
    if (auto d = delegate.lock()) d->guideMangerDidDissappear();
}
