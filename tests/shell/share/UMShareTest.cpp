/*
 * Tests the share panel singleton. sharedToURL stores url, title, text, image and presenter, puts
 * a back view on the window, and places the panel just below the screen before sliding it up after
 * a delay. Tapping one of five targets removes the panel and posts through ShareService. The
 * outcome code is broadcast as an int on kSharedCallBackNotification, which the fixture collects
 * in results. Further tests cover per-network content settings, cutting the text to under 140
 * UTF-16 units, the default logo, re-showing while open, and layout on a narrow screen.
 */
#include <any>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/ShareService.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/share/UMShare.h"

using harness::UIDriver;
using sdk::ShareService;

class UMShareTest : public harness::HarvestTest {
protected:
    // The three networks are registered so posts through them are recorded. The observer any_casts
    // the notification object to int, so an object of another type would throw std::bad_any_cast.
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        auto service = ShareService::shared();
        service->registerWeChat("wx-id", "wx-secret", "https://example.com");
        service->registerQQ("qq-id", "qq-key", "https://example.com");
        service->registerWeibo("wb-key", "wb-secret", "https://example.com");
        observer = fnd::NotificationCenter::defaultCenter()->addObserver(
            UMShare::kSharedCallBackNotification,
            [this](const fnd::Notification& n) { results.push_back(std::any_cast<int>(n.object)); });
    }

    // A process-wide singleton, so the current panel and fields persist from one show to the next
    // within a test.
    std::shared_ptr<UMShare> share() { return UMShare::sharedUMObject(); }

    // Each call replaces url, title, presenter, image and text. A null image falls back to the
    // logo.
    void show(const std::string& text, gfx::ImagePtr image = nullptr) {
        share()->sharedToURL("https://h5.example.com/m/act.do", "禾澜通活动", presenter, std::move(image), text);
    }

    std::shared_ptr<ui::Window> window;
    // Serves only as an identity: each post keeps a weak reference, compared against this pointer.
    std::shared_ptr<int> presenter = std::make_shared<int>(1);
    fnd::ObserverToken observer;
    std::vector<int> results;
};

TEST_F(UMShareTest, PanelSlidesUpAfterAQuarterSecondAndCancelRemovesIt) {
    show("text");
    auto panel = share()->shareView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(share()->backView()->superview(), window);
    EXPECT_EQ(panel->superview(), share()->backView());
    // Placed at y 667, the bottom of a 375 by 667 screen. At 0.2 s it has not moved; by 0.3 s it
    // sits at 667 - 250 = 417.
    EXPECT_EQ(panel->frame(), ui::Rect(0, 667, 375, 250)); // just below the screen
    runFor(0.2);
    EXPECT_EQ(panel->frame().y(), 667);
    runFor(0.1);
    EXPECT_EQ(panel->frame(), ui::Rect(0, 417, 375, 250));

    ASSERT_TRUE(UIDriver::tapText("取消"));
    // Cancel moves the frame at once, but the panel and back view stay in the hierarchy until the
    // 0.3 s animation ends.
    EXPECT_EQ(panel->frame().y(), 667);
    EXPECT_TRUE(panel->superview()); // still sliding
    runFor(0.3);
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(share()->backView()->superview());
    runFor(1);
    // Cancel neither posts nor broadcasts, even a second later.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(ShareService::shared()->posts().empty());
}

TEST_F(UMShareTest, EachTargetPostsToItsNetworkAndBroadcastsTheOutcome) {
    struct Case {
        int index;
        std::string platform;
        bool withURL;
    };
    // index is the target's position in panel order. Only the sina target appends the URL to the
    // text and attaches it as a resource of type 0.
    const std::vector<Case> cases = {
        {0, "wxsession", false}, {1, "wxtimeline", false}, {2, "qq", false}, {3, "qzone", false}, {4, "sina", true},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        show("分享内容");
        // Waits until the slide-up has finished before tapping.
        runFor(0.5);
        auto panel = share()->shareView();
        std::shared_ptr<ui::ImageView> views[] = {panel->weChatView(), panel->weChatFriendsView(), panel->qqView(),
                                                  panel->qqQzoneView(), panel->sinaView()};
        ASSERT_TRUE(UIDriver::tap(views[c.index])) << c.platform;
        // The panel is removed before the service answers. Each tap records one post, so n counts
        // posts across cases.
        EXPECT_FALSE(panel->superview()) << "removed while the service works";
        runUntilIdle();
        auto posts = ShareService::shared()->posts();
        ASSERT_EQ(posts.size(), ++n) << c.platform;
        const auto& post = posts.back();
        EXPECT_EQ(post.platform, c.platform);
        EXPECT_EQ(post.text, c.withURL ? "分享内容https://h5.example.com/m/act.do" : "分享内容");
        EXPECT_EQ(post.resource.has_value(), c.withURL);
        if (c.withURL) {
            EXPECT_EQ(post.resource->url, "https://h5.example.com/m/act.do");
            EXPECT_EQ(post.resource->resourceType, 0);
        }
        EXPECT_EQ(post.presenter.lock(), presenter);
        // A successful post broadcasts 0, once per tap.
        EXPECT_EQ(results, std::vector<int>{0}) << c.platform;
        results.clear();
    }
}

TEST_F(UMShareTest, SettingsOfEachNetworkAndFailureCode) {
    show("x");
    // With the service set to report cancellation, the broadcast code becomes 1. Index 2 is
    // selected through the delegate method, without a tap.
    ShareService::shared()->setOutcome(ShareService::kCancelled);
    share()->UMShareViewDidSelected(2, *share()->shareView());
    runUntilIdle();
    auto service = ShareService::shared();
    // The four keys other than sina get the url and title as content settings.
    for (const char* p : {"wxsession", "wxtimeline", "qq", "qzone"}) {
        ASSERT_TRUE(service->contentSettings(p)) << p;
        EXPECT_EQ(service->contentSettings(p)->url, "https://h5.example.com/m/act.do");
        EXPECT_EQ(service->contentSettings(p)->title, "禾澜通活动");
    }
    EXPECT_EQ(service->messageType(ShareService::Network::WeChat), 0);
    EXPECT_EQ(service->messageType(ShareService::Network::QQ), 0);
    EXPECT_EQ(service->extendedTitle(), "禾澜通活动");
    EXPECT_EQ(results, std::vector<int>{1});

    // An index outside the five posts nothing but still closes the panel.
    show("x");
    // Index 5 is past the five targets: nothing posts, yet the panel still closes.
    share()->UMShareViewDidSelected(5, *share()->shareView());
    runUntilIdle();
    EXPECT_EQ(service->posts().size(), 1u);
    EXPECT_FALSE(share()->shareView()->superview());
}

TEST_F(UMShareTest, ShareTextIsCutToLessThan140UnitsWithoutSplittingACharacter) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Four UTF-8 bytes make one character of two UTF-16 units.
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        std::string text;
        std::string expected;
    };
    // At most 139 units are kept and a surrogate pair is never split. 138 a's plus the 2-unit
    // emoji make 140, so the emoji goes; 137 plus 2 is 139, so it stays. 字 is one unit, so 140 of
    // them become 139.
    const std::vector<Case> cases = {
        {repeat("字", 139), repeat("字", 139)},
        {repeat("字", 140), repeat("字", 139)},
        {repeat("a", 200), repeat("a", 139)},
        // 138 units, then an emoji across the cut: it goes whole.
        {repeat("a", 138) + emoji + "b", repeat("a", 138)},
        {repeat("a", 137) + emoji + "b", repeat("a", 137) + emoji},
        {"", ""},
    };
    for (const auto& c : cases) {
        // On failure the input's UTF-16 length is printed beside the mismatch.
        EXPECT_EQ(UMShare::cutShareText(c.text), c.expected) << fnd::text::utf16Length(c.text);
        EXPECT_TRUE(fnd::text::isValidUtf8(UMShare::cutShareText(c.text)));
    }
    // The cut happens before the sina URL is appended: 150 units become 139, then the URL follows.
    show(repeat("字", 150));
    share()->UMShareViewDidSelected(4, *share()->shareView());
    runUntilIdle();
    ASSERT_EQ(ShareService::shared()->posts().size(), 1u);
    EXPECT_EQ(ShareService::shared()->posts()[0].text, repeat("字", 139) + "https://h5.example.com/m/act.do");
}

TEST_F(UMShareTest, MissingImageSharesTheLogoAndASecondShowReplacesTheShare) {
    show("first");
    // With no image given, the share's image is the asset named logo.
    EXPECT_EQ(share()->image()->name(), "logo");
    runFor(0.5);
    auto picture = gfx::Image::withColor(ui::Color::redColor(), {10, 10});
    // A second show while the first panel is up replaces every field and puts the panel back below
    // the screen to slide again.
    share()->sharedToURL("https://h5.example.com/two", "第二", presenter, picture, "second");
    EXPECT_EQ(share()->url(), "https://h5.example.com/two");
    EXPECT_EQ(share()->title(), "第二");
    EXPECT_EQ(share()->shareText(), "second");
    EXPECT_EQ(share()->image(), picture);
    EXPECT_EQ(share()->shareView()->frame().y(), 667); // placed again below the screen
    runFor(0.5);
    EXPECT_EQ(share()->shareView()->frame().y(), 417);
    ASSERT_TRUE(UIDriver::tap(share()->shareView()->qqView()));
    runUntilIdle();
    ASSERT_EQ(ShareService::shared()->posts().size(), 1u);
    // The post carries the second image and text unchanged; the text is short enough to pass
    // uncut.
    EXPECT_EQ(ShareService::shared()->posts()[0].image, picture);
    EXPECT_EQ(ShareService::shared()->posts()[0].text, "second");
}

TEST_F(UMShareTest, OnANarrowScreenThePanelSharesItsWidth) {
    // The screen is resized before a new window is made, so window and panel use 320 by 480; the
    // panel ends at 480 - 250 = 230.
    gfx::Screen::main()->setSize({320, 480});
    window = ui::Window::create();
    window->makeKeyAndVisible();
    show("text");
    runFor(0.6);
    auto panel = share()->shareView();
    ASSERT_EQ(panel->frame(), ui::Rect(0, 230, 320, 250));
    // The labels in subview order: the caption, centred at 160, then one name per target.
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& v : panel->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) labels.push_back(label);
    ASSERT_EQ(labels.size(), 6u);  // the caption, then the five names
    EXPECT_DOUBLE_EQ(labels[0]->frame().midX(), 160);
    std::shared_ptr<ui::ImageView> pictures[] = {panel->weChatView(), panel->weChatFriendsView(), panel->qqView(),
                                                 panel->qqQzoneView(), panel->sinaView()};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(labels[i + 1]->text());
        // Five equal columns across the width.
        EXPECT_NEAR(labels[i + 1]->frame().minX(), 64.0 * i, 1e-9);
        EXPECT_NEAR(labels[i + 1]->frame().width(), 64, 1e-9);
        EXPECT_EQ(pictures[i]->frame().size, ui::Size(50, 50));
    }
    EXPECT_EQ(panel->cancelButton()->frame().width(), 320);
}
