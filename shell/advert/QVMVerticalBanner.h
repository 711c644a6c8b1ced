#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

class QVMVerticalBanner;

class QVMVerticalBannerDataSource {
public:
    virtual ~QVMVerticalBannerDataSource() = default;
    virtual long numberOfItemsInBanner(QVMVerticalBanner& banner) = 0;
    virtual ui::ViewPtr viewForItemAtIndex(QVMVerticalBanner& banner, long index) = 0;
};

class QVMVerticalBannerDelegate {
public:
    virtual ~QVMVerticalBannerDelegate() = default;
    virtual void didSelectIndex(QVMVerticalBanner& /*banner*/, long /*index*/) {}
};

// The notice ticker: every `duration` seconds the item slides up and out
// while the next slides in from below. It turns only while it is in a window
// and has two items or more.
class QVMVerticalBanner : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "QVMVerticalBanner";
    static constexpr double kDefaultDuration = 5.0;
    static constexpr double kMinimumDuration = 1.0;
    static constexpr double kSlideDuration = 0.25;

    static std::shared_ptr<QVMVerticalBanner> initWithFrame(const ui::Rect& frame);
    explicit QVMVerticalBanner(const ui::Rect& frame = {});
    ~QVMVerticalBanner() override;

    std::shared_ptr<QVMVerticalBannerDataSource> datasource() const { return datasource_.lock(); }
    // Reloads.
    void setDatasource(std::weak_ptr<QVMVerticalBannerDataSource> datasource);
    std::shared_ptr<QVMVerticalBannerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVMVerticalBannerDelegate> delegate) { delegate_ = std::move(delegate); }
    double duration() const { return duration_; }
    // At least one second.
    void setDuration(double duration);

    std::shared_ptr<ui::View> currentView;
    std::shared_ptr<ui::View> incomingView;
    std::shared_ptr<fnd::Timer> timer;
    long numberOfItems = 0;
    long currentIndex = 0;

    void reloadData();
    void setupTimer();
    void timeTick();
    void reloadView(const ui::ViewPtr& container, long index);
    static void resetView(const ui::ViewPtr& container);
    void handleTap();

    ui::Rect currentFrame() const { return bounds(); }
    ui::Rect incomingFrame() const;
    ui::Rect outgoingFrame() const;

    void didMoveToWindow() override;
    void awakeFromNib() override;

private:
    // The two containers and the tap; views cannot be attached in a constructor.
    void setUp();

    std::weak_ptr<QVMVerticalBannerDataSource> datasource_;
    std::weak_ptr<QVMVerticalBannerDelegate> delegate_;
    double duration_ = kDefaultDuration;
    bool setUp_ = false;
};
