/*
 * A vertical ticker that pages through items from a weakly held data source by swapping two
 * containers inside its clipped bounds. setUp adds the containers and the tap once, whether the
 * banner comes from initWithFrame or an interface file. reloadData reads the count again, fills
 * the on-screen container with item 0 and rebuilds the timer. Each tick fills whichever container
 * sits lower with the next index and slides both up by one height, then parks the one that left
 * above back below. The timer exists only while the banner is in a window with two items or more.
 */
#include "shell/advert/QVMVerticalBanner.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceFile.h"

namespace {

// The ticker's interface file holds the banner alone; the cell that loads it sets its frame.
const bool kFileRegistered = (ui::InterfaceFile::registerView<QVMVerticalBanner>(QVMVerticalBanner::kInterfaceFile),
                              true);

} // namespace

std::shared_ptr<QVMVerticalBanner> QVMVerticalBanner::initWithFrame(const ui::Rect& frame) {
    auto banner = std::make_shared<QVMVerticalBanner>(frame);
    // setUp runs after make_shared because it takes a weak pointer to the banner through self().
    banner->setUp();
    return banner;
}

// Clipping hides the container parked one height above or below.
QVMVerticalBanner::QVMVerticalBanner(const ui::Rect& frame) : ui::View(frame) { setClipsToBounds(true); }

QVMVerticalBanner::~QVMVerticalBanner() {
    if (timer) timer->invalidate();
}

void QVMVerticalBanner::awakeFromNib() {
    ui::View::awakeFromNib();
    // Banners loaded from the interface file get their containers here; the setUp_ flag makes the
    // later call from reloadData do nothing.
    setUp();
}

void QVMVerticalBanner::setUp() {
    if (setUp_) return;
    setUp_ = true;
    const unsigned flexible = ui::FlexibleWidth | ui::FlexibleHeight;
    currentView = ui::View::create(currentFrame());
    currentView->setAutoresizingMask(flexible);
    incomingView = ui::View::create(incomingFrame());
    incomingView->setAutoresizingMask(flexible);
    addSubview(currentView);
    addSubview(incomingView);
    std::weak_ptr<QVMVerticalBanner> weak = std::static_pointer_cast<QVMVerticalBanner>(self());
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto banner = weak.lock()) banner->handleTap();
    }));
}

ui::Rect QVMVerticalBanner::incomingFrame() const {
    const ui::Rect b = bounds();
    // Exactly one height below: for a banner 30 high, y is 30; outgoingFrame gives -30.
    return {0, b.height(), b.width(), b.height()};
}

ui::Rect QVMVerticalBanner::outgoingFrame() const {
    const ui::Rect b = bounds();
    return {0, -b.height(), b.width(), b.height()};
}

void QVMVerticalBanner::setDatasource(std::weak_ptr<QVMVerticalBannerDataSource> datasource) {
    datasource_ = std::move(datasource);
    reloadData();
}

// Clamped, so 0.5 becomes 1.0, which keeps a tick from starting before the 0.25 s slide ends. The
// new value applies only at the next setupTimer.
void QVMVerticalBanner::setDuration(double duration) { duration_ = std::max(duration, kMinimumDuration); }

void QVMVerticalBanner::reloadData() {
    setUp();
    auto source = datasource();
    // With no data source the count is 0, and both containers are emptied.
    numberOfItems = source ? source->numberOfItemsInBanner(*this) : 0;
    currentIndex = 0;
    currentView->setFrame(currentFrame());
    incomingView->setFrame(incomingFrame());
    // A single item is shown with no timer, and the container below stays empty.
    if (numberOfItems < 1) {
        resetView(currentView);
        resetView(incomingView);
    } else {
        reloadView(currentView, 0);
    }
    setupTimer();
}

void QVMVerticalBanner::setupTimer() {
    // The old timer is dropped first, so reloads and window moves never leave two timers ticking.
    if (timer) timer->invalidate();
    timer.reset();
    if (!window() || numberOfItems < 2) return;
    std::weak_ptr<QVMVerticalBanner> weak = std::static_pointer_cast<QVMVerticalBanner>(self());
    // The timer holds the banner weakly; the destructor invalidates it.
    timer = fnd::Timer::create(duration_, true, [weak](fnd::Timer&) {
        if (auto banner = weak.lock()) banner->timeTick();
    });
    fnd::RunLoop::main().addTimer(timer, fnd::RunLoopMode::Common);
}

void QVMVerticalBanner::timeTick() {
    if (numberOfItems < 1) return;
    // The visible container is the higher one. Roles swap after each tick without renaming the
    // fields, so currentView is not always the one on screen.
    const bool currentIsHigher = currentView->frame().y() < incomingView->frame().y();
    auto outgoing = currentIsHigher ? currentView : incomingView;
    auto incoming = currentIsHigher ? incomingView : currentView;
    // Wraps around: with 3 items the index runs 0, 1, 2, 0.
    currentIndex = currentIndex + 1 >= numberOfItems ? 0 : currentIndex + 1;
    reloadView(incoming, currentIndex);
    std::weak_ptr<QVMVerticalBanner> weak = std::static_pointer_cast<QVMVerticalBanner>(self());
    ui::View::animateWithDuration(
        kSlideDuration,
        [&] {
            outgoing->setFrame(outgoingFrame());
            incoming->setFrame(currentFrame());
        },
        [weak, outgoing](bool) {
            // Puts the departed container back below, ready for the next tick; if the banner is
            // gone it is left as is.
            if (auto banner = weak.lock()) outgoing->setFrame(banner->incomingFrame());
        });
}

void QVMVerticalBanner::reloadView(const ui::ViewPtr& container, long index) {
    // Emptied first, so items never pile up in a reused container.
    resetView(container);
    auto source = datasource();
    if (!source) return;
    auto item = source->viewForItemAtIndex(*this, index);
    if (!item) return;
    item->setFrame(container->bounds());
    item->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    container->addSubview(item);
}

void QVMVerticalBanner::resetView(const ui::ViewPtr& container) {
    // The list is copied, because removing children changes the container's own subview list.
    const auto children = container->subviews();
    for (const auto& child : children) child->removeFromSuperview();
}

void QVMVerticalBanner::handleTap() {
    // Reports currentIndex, which after a tick is the item that slid in.
    if (auto d = delegate()) d->didSelectIndex(*this, currentIndex);
}

void QVMVerticalBanner::didMoveToWindow() {
    ui::View::didMoveToWindow();
    // Entering a window starts the timer and leaving one stops it.
    setupTimer();
}
