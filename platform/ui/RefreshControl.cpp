/*
 * Implements the refresh header and footer that a scroll view attaches. Each one registers a
 * scroll observer and turns drag positions into Idle or Pulling. On a release from Pulling it
 * enters Refreshing, widens the scroll view's content inset by its own height and schedules its
 * action on the main queue. A generation counter ties each scheduled action to the begin that
 * scheduled it. The header sits above the content at negative y; the footer sits at the content's
 * end and, in Auto style, starts by itself when that end comes into view.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

RefreshComponent::RefreshComponent(double height, std::function<void()> action)
    : View(Rect(0, 0, 0, height)), height_(height), action_(std::move(action)) {
    setAutoresizingMask(FlexibleWidth);
}

RefreshComponent::~RefreshComponent() = default;

const std::shared_ptr<Label>& RefreshComponent::stateLabel() {
    // The label is created lazily at the component's bounds; until then, state changes keep only
    // state_.
    if (!label_) {
        label_ = Label::create(bounds());
        label_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        label_->setFont(gfx::Font::boldSystemFont(14));
        label_->setTextColor(Color::fromHex(0x5A5A5A));
        label_->setTextAlignment(TextAlignment::Center);
        label_->setText(textForState(state_));
        addSubview(label_);
    }
    return label_;
}

void RefreshComponent::attach(const std::shared_ptr<ScrollView>& sv) {
    // Detaching first lets attach move the component between scroll views without leaving the old
    // observer or inset behind.
    detach();
    scrollView_ = sv;
    // The observer holds a weak reference, so the scroll view's observer list does not keep the
    // component alive.
    std::weak_ptr<RefreshComponent> weak = std::static_pointer_cast<RefreshComponent>(self());
    observer_ = sv->addScrollObserver([weak](ScrollView& s, ScrollEvent e) {
        auto me = weak.lock();
        if (!me) return;
        if (e == ScrollEvent::DidScroll) me->scrolled(s);
        if (e == ScrollEvent::EndDragging) me->released(s);
        if (e == ScrollEvent::ContentSizeChanged) me->place(s);
    });
    // A short content can still be pulled.
    sv->setAlwaysBounceVertical(true);
    sv->addSubview(self());
    stateLabel();
    // Placing after the component is added sets its frame and records the current inset as the
    // base.
    place(*sv);
}

void RefreshComponent::detach() {
    auto sv = scrollView_.lock();
    if (sv) {
        sv->removeScrollObserver(observer_);
        // A refreshing component gives back its inset before leaving, returning the scroll view to
        // the base inset.
        if (isRefreshing()) keepInView(*sv, false);
    }
    state_ = RefreshState::Idle;
    // Bumping the generation voids any action still scheduled.
    ++generation_;
    scrollView_.reset();
    removeFromSuperview();
}

void RefreshComponent::setState(RefreshState s) {
    state_ = s;
    if (label_) label_->setText(textForState(s));
}

void RefreshComponent::released(ScrollView& sv) {
    // Only a release while Pulling starts a refresh; a release short of the threshold leaves the
    // state that scrolling set.
    if (state_ == RefreshState::Pulling) beginRefreshing();
    (void)sv;
}

void RefreshComponent::beginRefreshing() {
    // A second begin while refreshing neither adds the inset again nor schedules a second action.
    if (state_ == RefreshState::Refreshing) return;
    auto sv = scrollView();
    setState(RefreshState::Refreshing);
    if (sv) keepInView(*sv, true);
    unsigned gen = ++generation_;
    std::weak_ptr<RefreshComponent> weak = std::static_pointer_cast<RefreshComponent>(self());
    // Example: a begin makes the generation 5. An end followed by a new begin within kActionDelay
    // makes it 6, so the first callback sees 5, returns, and only the second runs. An end alone
    // fails the isRefreshing check.
    fnd::MainQueue::after(kActionDelay, [weak, gen] {
        auto me = weak.lock();
        if (!me || me->generation_ != gen || !me->isRefreshing()) return;
        // A copy of the action runs, so an action that calls setAction does not replace the
        // function it is running in.
        if (auto fn = me->action_) fn();
    });
}

void RefreshComponent::endRefreshing() {
    if (state_ != RefreshState::Refreshing) return;
    setState(RefreshState::Idle);
    if (auto sv = scrollView()) keepInView(*sv, false);
}

// --- header

std::shared_ptr<RefreshHeader> RefreshHeader::create(std::function<void()> action) {
    return std::make_shared<RefreshHeader>(std::move(action));
}

void RefreshHeader::place(ScrollView& sv) {
    // The header sits its full height above the content origin, so it shows only when the offset
    // goes past the top inset.
    setFrame(Rect(0, -height_, sv.bounds().width(), height_));
    // While refreshing, the inset includes the header's height, so the base from before the
    // refresh is kept.
    if (!isRefreshing()) baseInset_ = sv.contentInset().top;
}

void RefreshHeader::scrolled(ScrollView& sv) {
    if (isRefreshing() || !sv.isDragging()) return;
    // Example: with a top inset of 64 and a height of 54, the state turns Pulling once the offset
    // goes below -118.
    bool past = sv.contentOffset().y < -(baseInset_ + height_);
    setState(past ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::keepInView(ScrollView& sv, bool on) {
    EdgeInsets inset = sv.contentInset();
    if (on) {
        // The top inset is reread first, so an inset changed since placing becomes the new base.
        baseInset_ = inset.top;
        inset.top = baseInset_ + height_;
        sv.setContentInset(inset);
        // With no finger down (a programmatic begin), the content scrolls to reveal the header;
        // after a drag, the release settles within the new inset.
        if (!sv.isDragging()) sv.setContentOffset({sv.contentOffset().x, -inset.top}, true);
    } else {
        inset.top = baseInset_;
        sv.setContentInset(inset);
        // Only an offset above the restored top edge scrolls back, and content already scrolled
        // further down stays.
        if (!sv.isDragging() && sv.contentOffset().y < -inset.top)
            sv.setContentOffset({sv.contentOffset().x, -inset.top}, true);
    }
}

std::string RefreshHeader::textForState(RefreshState s) const {
    switch (s) {
    case RefreshState::Pulling: return "松开立即刷新";
    case RefreshState::Refreshing: return "正在刷新数据中...";
    default: return "下拉可以刷新";
    }
}

// --- footer

std::shared_ptr<RefreshFooter> RefreshFooter::create(std::function<void()> action, RefreshFooterStyle style) {
    return std::make_shared<RefreshFooter>(std::move(action), style);
}

void RefreshFooter::place(ScrollView& sv) {
    // Content with a negative height places the footer at 0.
    double y = std::max(sv.contentSize().height, 0.0);
    setFrame(Rect(0, y, sv.bounds().width(), height_));
    if (!isRefreshing()) baseInset_ = sv.contentInset().bottom;
}

double RefreshFooter::triggerOffset(ScrollView& sv) const {
    // Where the content's end meets the bottom edge (its start when it is shorter than the view).
    return std::max(sv.contentSize().height + baseInset_ - sv.bounds().height(), -sv.contentInset().top);
}

void RefreshFooter::scrolled(ScrollView& sv) {
    if (state() == RefreshState::Refreshing || state() == RefreshState::NoMoreData) return;
    double y = sv.contentOffset().y;
    if (style_ == RefreshFooterStyle::Auto) {
        // Auto needs some content, an offset at or past the end, and an offset below the top edge.
        // A short list resting at its top therefore does not start loading by itself.
        if (sv.contentSize().height > 0 && y >= triggerOffset(sv) && y > -sv.contentInset().top) beginRefreshing();
        return;
    }
    // Back style changes state only under a finger, so deceleration past the end does not arm it.
    if (!sv.isDragging()) return;
    // Example: with content 1000 tall, a base bottom inset of 0 and a view 600 tall, the trigger
    // is 400, and Back turns Pulling at 444.
    setState(y >= triggerOffset(sv) + height_ ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshFooter::keepInView(ScrollView& sv, bool on) {
    EdgeInsets inset = sv.contentInset();
    // Both directions are computed from the base that place took while the footer was not
    // refreshing.
    inset.bottom = on ? baseInset_ + height_ : baseInset_;
    sv.setContentInset(inset);
    if (!on && !sv.isDragging()) {
        Point p = sv.contentOffset();
        double max = sv.maxContentOffset().y;
        // Only an offset past the new end scrolls back, and it does so animated.
        if (p.y > max) sv.setContentOffset({p.x, max}, true);
    }
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    // Only a footer that was refreshing gives back its inset; any other footer just changes state
    // and text.
    bool was = isRefreshing();
    setState(RefreshState::NoMoreData);
    if (was)
        if (auto sv = scrollView()) keepInView(*sv, false);
}

void RefreshFooter::resetNoMoreData() {
    // Any other state is left alone, so a refresh in progress is not reset.
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

std::string RefreshFooter::textForState(RefreshState s) const {
    switch (s) {
    case RefreshState::Pulling: return "松开立即加载更多";
    case RefreshState::Refreshing: return "正在加载更多的数据...";
    case RefreshState::NoMoreData: return "已经全部加载完毕";
    default: return style_ == RefreshFooterStyle::Auto ? "点击或上拉加载更多" : "上拉可以加载更多";
    }
}

} // namespace ui
