#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/QRCode.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "service/Service.h"
#include "shell/advert/HTADScrollView.h"

namespace {

constexpr double kW = 375;
constexpr double kH = 375.0 * 194 / 375;

class CarouselTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        carousel.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    // Remote pictures on a port nobody listens on: each page keeps its placeholder.
    static std::vector<std::string> urls(int n) {
        std::vector<std::string> list;
        for (int i = 0; i < n; ++i) list.push_back("http://127.0.0.1:9/banner " + std::to_string(i) + ".png");
        return list;
    }
    void make(const std::vector<std::string>& images, bool remote = false,
              const std::optional<std::vector<std::string>>& titles = std::nullopt) {
        carousel = HTADScrollView::initWithFrame(ui::Rect(0, 0, kW, kH), {}, std::nullopt);
        if (remote)
            carousel->refreshView(images, titles);
        else
            carousel->refreshViewWithLoaclPic(images, titles);
        carousel->setTouchBlock([this](long index) { taps.push_back(index); });
        window->addSubview(carousel);
    }
    std::vector<long> pictureOrder() const {
        std::vector<long> order;
        for (const auto& page : carousel->pages()) order.push_back(page->pictureIndex);
        return order;
    }
    double offset() const { return carousel->scrollView->contentOffset().x; }
    bool dotsShown() const { return carousel->pageControl->superview() != nullptr; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HTADScrollView> carousel;
    std::vector<long> taps;
};

TEST_F(CarouselTest, PagesWrapAroundThePictures) {
    struct Case {
        int n;
        std::vector<long> order;
        double start;
    };
    for (const auto& c : {Case{0, {0}, 0}, Case{1, {0}, 0}, Case{2, {1, 0, 1, 0}, kW}, Case{3, {2, 0, 1, 2, 0}, kW}}) {
        make(urls(c.n), true);
        EXPECT_EQ(pictureOrder(), c.order) << c.n;
        EXPECT_EQ(carousel->scrollView->contentSize(), ui::Size(kW * double(c.order.size()), kH)) << c.n;
        EXPECT_EQ(offset(), c.start) << c.n;
        for (size_t p = 0; p < carousel->pages().size(); ++p)
            EXPECT_EQ(carousel->pages()[p]->frame(), ui::Rect(kW * double(p), 0, kW, kH));
        EXPECT_EQ(carousel->isAdvancing(), c.n >= 2) << c.n;
        EXPECT_EQ(dotsShown(), c.n >= 2) << c.n;
        EXPECT_EQ(carousel->selectedIndex(), 0);
    }
    ASSERT_EQ(carousel->pageControl->numberOfPages(), 3);
    const ui::Rect dots = carousel->pageControl->frame();
    EXPECT_DOUBLE_EQ(dots.midX(), kW / 2);
    EXPECT_DOUBLE_EQ(dots.maxY(), kH);  // inside the carousel

    // Remote pages load the address without its blanks, over the placeholder.
    EXPECT_EQ(carousel->pages()[1]->imageURL, "http://127.0.0.1:9/banner0.png");
    EXPECT_EQ(carousel->pages()[1]->image()->name(), HTADScrollView::kPlaceholderImage);

    // Local pictures by name; without pictures the one page is empty.
    make({"banner_01", "banner_02"});
    EXPECT_EQ(carousel->pages()[0]->image()->name(), "banner_02");
    EXPECT_EQ(carousel->pages()[1]->image()->name(), "banner_01");
    make({});
    EXPECT_EQ(carousel->pages()[0]->image(), nullptr);
}

TEST_F(CarouselTest, AdvancesEveryThreeSecondsAndWrapsFromTheLast) {
    make({"banner_01", "banner_02", "banner_01"});
    EXPECT_DOUBLE_EQ(carousel->adChangeTimer->tolerance(), 3.0);
    runFor(2.9);
    EXPECT_EQ(offset(), kW);
    runFor(0.1 + 0.35); // the advance and its animation
    EXPECT_EQ(offset(), 2 * kW);
    EXPECT_EQ(carousel->selectedIndex(), 1);
    // The timer starts again when the animation ends: a full 3 s.
    runFor(2.9);
    EXPECT_EQ(offset(), 2 * kW);
    runFor(0.1 + 0.35);
    EXPECT_EQ(offset(), 3 * kW);
    EXPECT_EQ(carousel->selectedIndex(), 2);
    // Onto the wrap page, then back to page 1 without a visible jump.
    runFor(3.0 + 0.35);
    EXPECT_EQ(offset(), kW);
    EXPECT_EQ(carousel->selectedIndex(), 0);
    EXPECT_TRUE(carousel->isAdvancing());
}

TEST_F(CarouselTest, UserSwipesPauseTheTimerAndWrap) {
    make({"banner_01", "banner_02"});
    auto sv = carousel->scrollView;
    // Swiping right from the first picture lands on the second.
    runFor(1.0);
    sv->driveDrag({120, 0});
    EXPECT_TRUE(carousel->isAdvancing());
    sv->driveRelease({-600, 0});
    EXPECT_FALSE(carousel->isAdvancing()); // stopped as the fling decelerates
    runFor(0.35);
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_EQ(offset(), 2 * kW);
    EXPECT_EQ(carousel->selectedIndex(), 1);
    EXPECT_TRUE(sv->isScrollEnabled());
    ASSERT_TRUE(carousel->isAdvancing());
    EXPECT_GT(carousel->adChangeTimer->fireDate(), fnd::Date::now() + 2.9); // a full 3 s from the end

    // Swiping left from the last picture lands on the first.
    harness::UIDriver::drag(sv, {-120, 0}, {600, 0});
    EXPECT_EQ(offset(), kW);
    EXPECT_EQ(carousel->selectedIndex(), 0);
    EXPECT_TRUE(carousel->isAdvancing());

    // A swipe that falls back onto the same picture changes nothing.
    harness::UIDriver::drag(sv, {-40, 0});
    EXPECT_EQ(offset(), kW);
    EXPECT_EQ(carousel->selectedIndex(), 0);
}

TEST_F(CarouselTest, TapsReportTheIndexInTheGivenList) {
    make(urls(3), true);
    EXPECT_TRUE(harness::UIDriver::tap(carousel));
    runFor(3.0 + 0.35);
    EXPECT_TRUE(harness::UIDriver::tap(carousel));
    EXPECT_EQ(taps, (std::vector<long>{0, 1}));

    // Local pictures take no touches: the carousel reports its current dot.
    taps.clear();
    make({"banner_01", "banner_02"});
    harness::UIDriver::drag(carousel->scrollView, {120, 0}, {-600, 0});
    EXPECT_TRUE(ui::TouchSequence::tapView(carousel));
    EXPECT_EQ(taps, std::vector<long>{1});

    // One picture, or none: a tap reports 0.
    for (int n : {0, 1}) {
        taps.clear();
        make(urls(n), true);
        EXPECT_TRUE(harness::UIDriver::tap(carousel));
        EXPECT_EQ(taps, std::vector<long>{0}) << n;
    }
}

TEST_F(CarouselTest, RefreshStartsOverAndTitlesFollowTheDots) {
    make({"banner_01", "banner_02", "banner_01"}, false, std::vector<std::string>{"一", "二", "三"});
    ASSERT_TRUE(carousel->titleLabel->superview());
    EXPECT_EQ(carousel->titleLabel->titleLabel->text(), "一");
    EXPECT_FALSE(carousel->titleLabel->isUserInteractionEnabled());
    runFor(3.0 + 0.35);
    EXPECT_EQ(carousel->titleLabel->titleLabel->text(), "二");

    auto oldTimer = carousel->adChangeTimer;
    carousel->refreshViewWithLoaclPic({"banner_01", "banner_02"}, std::vector<std::string>{"甲"});
    EXPECT_FALSE(oldTimer->isValid());
    EXPECT_EQ(offset(), kW);
    EXPECT_EQ(carousel->selectedIndex(), 0);
    EXPECT_EQ(carousel->titleLabel->titleLabel->text(), "甲");
    runFor(3.0 + 0.35);
    EXPECT_EQ(carousel->titleLabel->titleLabel->text(), ""); // no title for the second picture

    carousel->refreshViewWithLoaclPic({"banner_01"}, std::nullopt);
    EXPECT_FALSE(carousel->titleLabel->superview());
    EXPECT_FALSE(carousel->isAdvancing());
    EXPECT_EQ(carousel->scrollView->subviews().size(), 1u);
    EXPECT_EQ(carousel->subviews().size(), 1u); // only the strip: the old dots and overlay are gone
}

TEST_F(CarouselTest, RemotePicturesArriveFromTheServer) {
    // Declared before the service, so they outlive its last handler.
    std::vector<std::string> asked;
    std::mutex mutex;
    svc::Service::Options options;
    options.https = false;
    options.plainHTTP = false;
    svc::Service service(options);
    service.route("GET", "/ad/banner.png", [&](const svc::ServiceRequest& r) {
        std::lock_guard lock(mutex);
        asked.push_back(r.path);
        return svc::ServiceReply::text(dev::QRCode::makePNG("ad", 4), "image/png");
    });
    service.route("GET", "/ad/cut.png", [](const svc::ServiceRequest&) {
        const std::string png = dev::QRCode::makePNG("ad", 4);
        return svc::ServiceReply::text(png.substr(0, png.size() / 2), "image/png");
    });
    ASSERT_TRUE(service.start());
    make({service.baseURL() + "/ad/ban ner.png", service.baseURL() + "/ad/missing.png",
          service.baseURL() + "/ad/cut.png"},
         true);
    auto page = carousel->pages()[1];
    EXPECT_EQ(page->image()->name(), HTADScrollView::kPlaceholderImage);
    ASSERT_TRUE(waitFor([&] { return page->image()->name().empty(); }));
    EXPECT_GT(page->image()->size().width, 0);
    // The strip's copy of the same picture shows the same decoded bitmap.
    ASSERT_TRUE(waitFor([&] { return carousel->pages()[4]->image()->name().empty(); }));
    EXPECT_EQ(carousel->pages()[4]->image(), page->image());
    EXPECT_FALSE(page->image()->isBroken());
    // The missing picture and the one cut short keep their placeholders.
    EXPECT_EQ(carousel->pages()[2]->image()->name(), HTADScrollView::kPlaceholderImage);
    ASSERT_TRUE(waitFor([] { return net::ImageLoader::shared()->undeliveredCount() == 0; }));
    EXPECT_EQ(carousel->pages()[3]->image()->name(), HTADScrollView::kPlaceholderImage);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(asked.empty());
    carousel.reset();
}

} // namespace
