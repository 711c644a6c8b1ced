#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class PageControl;
class Window;
} // namespace ui

class HTGuideManagerDelegate {
public:
    virtual ~HTGuideManagerDelegate() = default;
    // Told once the guide pages are gone.
    virtual void guideMangerDidDissappear() {}
};

// The guide pages of a first launch: full-screen pictures paged horizontally
// over the key window (raised above the status bar) with a page indicator.
// A tap on the last picture or a drag more than 20 pt past it ends the guide:
// it fades out, the window level comes back and the delegate is told.
// Only the pages on screen (at rest: that page and the next) hold their
// pictures, a full-screen picture being 4 MB decoded; the others get theirs
// when they come into view.
class HTGuideManager : public ui::ScrollViewDelegate, public std::enable_shared_from_this<HTGuideManager> {
public:
    static constexpr double kShowDuration = 0.25;
    static constexpr double kTransitionDuration = 0.25;
    static constexpr const char* kTransitionKey = "remove";
    static constexpr double kTapEndDuration = 0.25;
    static constexpr double kDragEndDuration = 0.35;
    static constexpr double kDragEndDistance = 20;
    static constexpr unsigned kCurrentPageColor = 0xFF9EA7;

    // The caller keeps the manager until the delegate is told.
    static std::shared_ptr<HTGuideManager> showGuidPage(bool animated, std::weak_ptr<HTGuideManagerDelegate> delegate);
    static std::vector<std::string> guidePageNames();
    HTGuideManager() = default;
    ~HTGuideManager() override;

    std::weak_ptr<HTGuideManagerDelegate> delegate;
    long totalPage = 0;
    long currentPage = 0;

    std::shared_ptr<ui::ScrollView> guideScrollView();
    std::shared_ptr<ui::PageControl> pageControl();
    // Prepared for the last page, never placed on screen.
    std::shared_ptr<ui::Button> enterButton() const { return enterButton_; }

    void showGuidPage(bool animated);
    void showUpdateGuidPage(bool animated);
    void showGuideView(const std::vector<std::string>& imageNames, bool animated);
    static double getButtonBottom();
    static double getPageControllerBottom();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void imageScrollviewGesture();
    void btnEnterAction();
    void handleGuideFinished();

private:
    void makeEnterButton(double pageOffset);
    // Gives the pages in view (at rest: that page and the next) their
    // pictures and takes the others' away.
    void showPicturesNearOffset();
    void restoreWindowLevel();
    void fadeOutAndFinish(double duration);

    std::shared_ptr<ui::ScrollView> guideScrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::Button> enterButton_;
    std::vector<std::shared_ptr<ui::ImageView>> pages_;
    std::vector<std::string> pageNames_;
    std::weak_ptr<ui::Window> raisedWindow_;
    double savedWindowLevel_ = 0;
    bool levelRaised_ = false;
    bool ending_ = false;
};
