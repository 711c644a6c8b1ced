#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

namespace ui {

class RefreshFooter;
class RefreshHeader;
class ScrollView;

// Every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // Velocity in points per second (positive: the offset grows); the target may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

enum class ScrollEvent { DidScroll, BeginDragging, EndDragging, EndDecelerating, ContentSizeChanged };

constexpr double kDecelerationRateNormal = 0.998;
constexpr double kDecelerationRateFast = 0.99;

// A view whose bounds origin is the content offset. Drags are driven by
// tests and the UI driver (driveDrag, driveRelease): while dragging and
// decelerating the main run loop is in tracking mode; deceleration and
// animated offsets run on the clock.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: reaches the offset in 0.3 s on the clock, then tells the delegate.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(const EdgeInsets& inset);
    // The offsets the content may rest at.
    Point minContentOffset() const;
    Point maxContentOffset() const;

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return bounceV_; }
    void setAlwaysBounceVertical(bool on) { bounceV_ = on; }
    bool alwaysBounceHorizontal() const { return bounceH_; }
    void setAlwaysBounceHorizontal(bool on) { bounceH_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    double decelerationRate() const { return rate_; }
    void setDecelerationRate(double r) { rate_ = r; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    // Whether a drag moves the content that way (content larger than the
    // bounds, or always bouncing that way).
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    bool isDragging() const { return dragging_; }
    bool isTracking() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

    // Watchers of scroll events (refresh controls); the id removes it.
    using Observer = std::function<void(ScrollView&, ScrollEvent)>;
    int addScrollObserver(Observer fn);
    void removeScrollObserver(int id);

    // Pull-to-refresh header and load-more footer; null removes them.
    const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    const std::shared_ptr<RefreshFooter>& refreshFooter() const { return footer_; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    // Drivers: the finger moves by `distance` (content follows it, so the
    // offset changes by -distance) in steps of 1/60 s on the clock.
    void driveDrag(Point distance, int steps = 10);
    // A real finger: the content follows it by `distance` at once, without
    // turning the loop; the first move begins the drag, driveRelease ends it.
    void dragBy(Point distance);
    // The finger lifts with a velocity (points per second, offset direction).
    // Deceleration runs on the clock; run the loop to finish it.
    void driveRelease(Point velocity = {});
    // A tap on the status bar.
    bool driveScrollToTop();
    // A fling or an animated scroll is under way.
    bool isMoving() const { return motion_ != nullptr; }
    // Takes that motion to where it is at the clock's now and holds its own
    // next step a frame from here: a display that draws in step with frames
    // of its own calls it before each, so that each frame shows one step.
    void stepMotion();

    void setBounds(const Rect& bounds) override;
    bool isScrollView() const override { return true; }

protected:
    // The offset or the size of the bounds changed.
    virtual void boundsDidChange() {}
    Point clamp(Point p) const;

private:
    void notify(ScrollEvent e);
    void stopMotion();
    void animateTo(Point target, double duration, std::function<void()> done);
    // Brings an offset past the content's end back to it.
    void clampToEnd();

    Size contentSize_;
    EdgeInsets inset_;
    bool paging_ = false;
    bool bounces_ = true;
    bool bounceV_ = false;
    bool bounceH_ = false;
    bool scrollEnabled_ = true;
    double rate_ = kDecelerationRateNormal;
    bool showsV_ = true;
    bool showsH_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
    std::shared_ptr<fnd::Timer> motion_;
    Point motionTarget_;
    bool shrankInMotion_ = false;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<RefreshFooter> footer_;
};

} // namespace ui
