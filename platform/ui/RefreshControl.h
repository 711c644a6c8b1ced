#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;
class ScrollView;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

// Base of the pull-to-refresh header and the load-more footer: it watches
// its scroll view, and after a pull far enough and a release it enters the
// refreshing state, keeps itself in view (through the content inset) and
// runs its action 0.25 s later on the clock.
class RefreshComponent : public View {
public:
    static constexpr double kActionDelay = 0.25;

    explicit RefreshComponent(double height, std::function<void()> action);
    ~RefreshComponent() override;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    void setAction(std::function<void()> fn) { action_ = std::move(fn); }
    const std::shared_ptr<Label>& stateLabel();

    // Called by the scroll view when it takes or drops the component.
    void attach(const std::shared_ptr<ScrollView>& scrollView);
    void detach();
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

protected:
    virtual void scrolled(ScrollView& sv) = 0;
    virtual void released(ScrollView& sv);
    virtual void place(ScrollView& sv) = 0;
    // Adds (true) or takes back (false) the room the refreshing control needs.
    virtual void keepInView(ScrollView& sv, bool on) = 0;
    virtual std::string textForState(RefreshState s) const = 0;
    void setState(RefreshState s);
    double height_;

private:
    std::function<void()> action_;
    std::weak_ptr<ScrollView> scrollView_;
    int observer_ = 0;
    RefreshState state_ = RefreshState::Idle;
    std::shared_ptr<Label> label_;
    unsigned generation_ = 0;
};

// The pull-down header ("normal" style): 54 points above the content.
class RefreshHeader : public RefreshComponent {
public:
    static constexpr double kHeight = 54;
    static std::shared_ptr<RefreshHeader> create(std::function<void()> action);
    explicit RefreshHeader(std::function<void()> action) : RefreshComponent(kHeight, std::move(action)) {}

protected:
    void scrolled(ScrollView& sv) override;
    void place(ScrollView& sv) override;
    void keepInView(ScrollView& sv, bool on) override;
    std::string textForState(RefreshState s) const override;

private:
    double baseInset_ = 0;
};

enum class RefreshFooterStyle {
    Back,  // follows the end of the content; pull up past it and release
    Auto,  // starts when the end of the content scrolls into view
};

// The load-more footer, 44 points high, just below the content.
class RefreshFooter : public RefreshComponent {
public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<RefreshFooter> create(std::function<void()> action,
                                                 RefreshFooterStyle style = RefreshFooterStyle::Back);
    RefreshFooter(std::function<void()> action, RefreshFooterStyle style)
        : RefreshComponent(kHeight, std::move(action)), style_(style) {}

    RefreshFooterStyle style() const { return style_; }
    // No more pages: the footer says so and no longer starts.
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

protected:
    void scrolled(ScrollView& sv) override;
    void place(ScrollView& sv) override;
    void keepInView(ScrollView& sv, bool on) override;
    std::string textForState(RefreshState s) const override;

private:
    double triggerOffset(ScrollView& sv) const;
    RefreshFooterStyle style_;
    double baseInset_ = 0;
};

} // namespace ui
