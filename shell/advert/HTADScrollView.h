#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "shell/widgets/QVMRemoteImage.h"

namespace fnd {
class Timer;
}
namespace net {
class HTTPTask;
}
namespace ui {
class Label;
class PageControl;
} // namespace ui

// The title overlay of the carousel: as large as the carousel, touch-through,
// with a two-line centred title near its top.
class AlphaTitleLabel : public ui::View {
public:
    static std::shared_ptr<AlphaTitleLabel> create(const ui::Rect& frame);
    explicit AlphaTitleLabel(const ui::Rect& frame);

    std::shared_ptr<ui::Label> titleLabel;
    // None clears the text.
    void setTitle(const std::optional<std::string>& title);
};

// One page of the carousel: a picture and the index of that picture in the
// carousel's list.
class HTADPageView : public ui::ImageView {
public:
    HTADPageView(const ui::Rect& frame, long pictureIndex) : ui::ImageView(frame), pictureIndex(pictureIndex) {}

    const long pictureIndex;
    // The address loaded, blanks removed; empty for local pictures.
    std::string imageURL;

    // Shows the placeholder until the picture arrives through the image loader.
    void loadRemote(const std::string& url);

private:
    QVMRemoteImage picture_;
};

// The banner carousel: a paging strip of pictures that advances every 3 s,
// wraps around endlessly both ways, shows page dots and reports taps with
// the picture's index in the list it was given.
//
// With N >= 2 pictures the strip has N + 2 pages: page 0 repeats the last
// picture and page N + 1 the first, so a swipe or an advance past either end
// lands on a copy and then jumps without animation to the real page.
class HTADScrollView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double kAdvanceInterval = 3.0;
    static constexpr const char* kPlaceholderImage = "AdLoadingImage";

    using TouchBlock = std::function<void(long index)>;

    // Built with remote pictures.
    static std::shared_ptr<HTADScrollView> initWithFrame(const ui::Rect& frame, const std::vector<std::string>& images,
                                                         const std::optional<std::vector<std::string>>& titles);
    explicit HTADScrollView(const ui::Rect& frame);
    ~HTADScrollView() override;

    std::vector<std::string> images;
    std::optional<std::vector<std::string>> titles;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::PageControl> pageControl;
    std::shared_ptr<AlphaTitleLabel> titleLabel;
    std::shared_ptr<fnd::Timer> adChangeTimer;

    // Stop, drop the pages and start again from the first picture.
    void refreshView(const std::vector<std::string>& urls, const std::optional<std::vector<std::string>>& titles);
    void refreshViewWithLoaclPic(const std::vector<std::string>& names,
                                 const std::optional<std::vector<std::string>>& titles);
    void setTouchBlock(TouchBlock block) { touchBlock_ = std::move(block); }
    // The current dot.
    long selectedIndex() const;

    // The pages in strip order.
    const std::vector<std::shared_ptr<HTADPageView>>& pages() const { return pages_; }
    bool isAdvancing() const;

    void changeAd();

    // ui::ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // A touch that ends on the carousel itself (local pictures take none).
    void touchesEnded(const ui::TouchList& touches, const ui::Event& event) override;

private:
    void build(bool remote);
    void discard();
    void startTimer();
    void stopTimer();
    long pictureCount() const { return static_cast<long>(images.size()); }
    long pageIndex() const;
    void updatePageState();
    void showTitle(long index);
    void report(long index) const;

    TouchBlock touchBlock_;
    std::vector<std::shared_ptr<HTADPageView>> pages_;
};
