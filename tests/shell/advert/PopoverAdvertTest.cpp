/*
 * Tests the home-screen popover advert in three layers. ZOQADImageContainerModel reads the advert
 * reply. QVMAdvertPopoverHandler downloads a picture into its popover directory under a file name
 * cut down to its last component. ZOQAirAdView shows the picture over the navigation view on a
 * dimmed background and deletes the file when dismissed. QVMHomePopoverAdvert ties them together:
 * it picks the new-install or returning-user position, downloads, and keeps one view on screen. A
 * user-installed flag in defaults moves a user from the new position to the old one, and the old
 * position remembers the last picture URL shown so it is not shown twice.
 */
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMAdvertPopoverHandler.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/QVMHomePopoverAdvert.h"
#include "shell/advert/ZOQADImageContainerModel.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/shell/advert/StandInAdvertFixture.h"

using nlohmann::json;
using Handler = QVMAdvertPopoverHandler;
using Popover = QVMHomePopoverAdvert;

class PopoverAdvertTest : public StandInAdvertTest {
protected:
    void SetUp() override {
        StandInAdvertTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // A plain base controller stands for the home screen that the popover is shown over.
        home = std::make_shared<QVMBaseViewController>();
        nav = ui::NavigationController::create(home);
        window->setRootViewController(nav);
        runUntilIdle();
    }
    void TearDown() override {
        // The popover is released before the screens it refers to.
        popover.reset();
        if (window) window->setRootViewController(nullptr);
        home.reset();
        nav.reset();
        window.reset();
        StandInAdvertTest::TearDown();
    }

    struct Download {
        int calls = 0;
        bool success = false;
        std::optional<std::string> name;
    };
    // Waits for the callback, runs until idle to catch any second call, and expects exactly one.
    Download download(const std::string& address) {
        // The record is shared with the callback, so it stays alive however late the callback
        // runs.
        auto out = std::make_shared<Download>();
        Handler::downloadHomeAdvertPopoverWithUrl(address, [out](bool ok, const std::optional<std::string>& name) {
            ++out->calls;
            out->success = ok;
            out->name = name;
        });
        EXPECT_TRUE(waitFor([out] { return out->calls > 0; }));
        runUntilIdle();
        EXPECT_EQ(out->calls, 1);
        return *out;
    }
    std::vector<std::string> popoverFiles() {
        return fnd::FileManager::contentsOfDirectory(Handler::popoverDirectory());
    }
    std::string pictureFile(const std::string& name) {
        // Pictures for the view tests live outside the popover directory, so each view's deletion
        // is checked on its own file.
        std::string path = fnd::FileManager::homeDirectory() + "/pictures/" + name;
        // 270x375, the picture shape the popover box is sized for.
        auto image = gfx::Image::withColor(gfx::Color::redColor(), {270, 375}, 1);
        EXPECT_TRUE(fnd::FileManager::writeFile(path, image->pngData()));
        return path;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMBaseViewController> home;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<Popover> popover;
};

// --- the model

TEST_F(PopoverAdvertTest, TheReplyModelReadsTheListOfData) {
    // The number 7 in the list is skipped, and a numeric picurl is read as the string "12".
    auto model = ZOQADImageContainerModel::fromJSON(json::parse(R"({"retcode": 0, "msg": "成功",
        "data": {"list": [{"picurl": "https://a/1.png", "piclink": "#"}, 7, {"picurl": 12}]}})"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->retCode, 0);
    EXPECT_EQ(model->resultMsg, "成功");
    ASSERT_EQ(model->ads.size(), 2u);  // the number is no advert
    EXPECT_EQ(model->firstAd()->picurl, "https://a/1.png");
    EXPECT_TRUE(ZOQADImageModel::isNone(model->firstAd()->piclink));
    EXPECT_EQ(model->ads[1]->picurl, "12");

    // Replies without a usable list still make a model, just with no first advert.
    for (const char* odd : {R"({"retcode": 3})", R"({"data": []})", R"({"data": {"list": {}}})", R"({"data": null})"}) {
        auto m = ZOQADImageContainerModel::fromJSON(json::parse(odd));
        ASSERT_TRUE(m) << odd;
        EXPECT_FALSE(m->firstAd()) << odd;
    }
}

// --- downloads

TEST_F(PopoverAdvertTest, DownloadKeepsThePictureUnderTheSuggestedName) {
    // The service suggests the file name, which becomes the name in the popover directory.
    auto got = download(staticURL("popover_new.png"));
    EXPECT_TRUE(got.success);
    ASSERT_EQ(got.name, "popover_new.png");
    auto image = gfx::Image::fromFile(Handler::pathForFileName(*got.name));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 540);

    // The same name again writes the same path.
    got = download(staticURL("popover_new.png"));
    EXPECT_EQ(got.name, "popover_new.png");
    EXPECT_EQ(popoverFiles(), std::vector<std::string>{"popover_new.png"});
}

TEST_F(PopoverAdvertTest, ANameFromTheServerNeverLeavesThePictureDirectory) {
    for (const char* name : {"../../Library/Preferences/evil.png", "..\\evil.png", "/etc/evil.png"}) {
        // The admin route serves a picture under whatever name the query asks for. Parent steps,
        // backslashes and absolute paths all come down to the last component.
        auto got = download(url("/__admin/download?size=64&name=") + name);
        ASSERT_TRUE(got.success) << name;
        EXPECT_EQ(got.name, "evil.png") << name;
    }
    EXPECT_EQ(popoverFiles(), std::vector<std::string>{"evil.png"});
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::FileManager::libraryDirectory() + "/Preferences/evil.png"));

    // Any name that is empty, a dot entry, or holds a slash or backslash gets an empty path.
    for (const char* bad : {"", ".", "..", "a/b.png", "../b.png", "a\\b.png"})
        EXPECT_EQ(Handler::pathForFileName(bad), "") << bad;
    EXPECT_EQ(Handler::pathForFileName("b.png"), Handler::popoverDirectory() + "/b.png");

    // Deleting takes the same care.
    std::string outside = fnd::FileManager::documentsDirectory() + "/Advert/keep.png";
    ASSERT_TRUE(fnd::FileManager::writeFile(outside, "x"));
    // A name with a parent step deletes nothing, so the file outside the directory stays; a plain
    // name is deleted.
    Handler::deleteAdvertWithImagePath("../keep.png");
    EXPECT_TRUE(fnd::FileManager::fileExists(outside));
    Handler::deleteAdvertWithImagePath("evil.png");
    EXPECT_TRUE(popoverFiles().empty());
}

TEST_F(PopoverAdvertTest, AFailedDownloadLeavesNoFileAndNoName) {
    auto got = download(staticURL("nothing.png"));  // 404
    EXPECT_FALSE(got.success);
    EXPECT_FALSE(got.name);
    EXPECT_TRUE(popoverFiles().empty());

    // A transport failure, with no reply at all.
    got = download("https://127.0.0.1:1/refused.png");
    EXPECT_FALSE(got.success);
    EXPECT_FALSE(got.name);
}

// --- the view

namespace {
void expectNear(const ui::Rect& got, const ui::Rect& want) {
    // The expected size goes into the failure message to tell the cases apart.
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-9) << want.size.width;
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-9) << want.size.height;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-9);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-9);
}
} // namespace

TEST_F(PopoverAdvertTest, PictureAndCloseButtonKeepTheirPlaceOnEveryScreen) {
    struct Case {
        double w, h;
    };
    for (const auto& c : std::vector<Case>{{375, 667}, {320, 480}, {320, 568}, {414, 736}}) {
        gfx::Screen::main()->setSize({c.w, c.h});
        auto view = ZOQAirAdView::create(ui::Rect(0, 0, c.w, c.h), pictureFile("a.png"));
        view->layoutIfNeeded();
        // The box is scaled from 270x375 on a 375x667 screen. On 375x667 that gives a 270x375 box
        // at (52.5, 126), with its middle 20 above the screen's, and the 34-point close button at
        // (170.5, 521), 20 below the box.
        const double pw = c.w * 270 / 375, ph = c.h * 375 / 667;
        const ui::Rect picture((c.w - pw) / 2, c.h / 2 - 20 - ph / 2, pw, ph);
        expectNear(view->adImageView()->frame(), picture);
        expectNear(view->closeButton()->frame(), ui::Rect((c.w - 34) / 2, picture.maxY() + 20, 34, 34));
        ASSERT_TRUE(view->adImageView()->image());
        // The view is clear until show() dims it.
        EXPECT_EQ(view->backgroundColor(), gfx::Color(0, 0, 0, 0));
        // The picture keeps its shape inside its box, whole, on its middle.
        const auto& box = view->adImageView()->bounds();
        const ui::Rect drawn =
            ui::contentRect(view->adImageView()->contentMode(), view->adImageView()->image()->size(), box);
        EXPECT_NEAR(drawn.width() / drawn.height(), 270.0 / 375, 1e-9) << c.w << "x" << c.h;
        // Aspect fit: the whole picture sits inside the box with its shape kept, centered
        // horizontally.
        EXPECT_TRUE(drawn.minX() >= -1e-9 && drawn.minY() >= -1e-9 && drawn.maxX() <= box.maxX() + 1e-9 &&
                    drawn.maxY() <= box.maxY() + 1e-9);
        EXPECT_NEAR(drawn.midX(), box.midX(), 1e-9);
    }
}

TEST_F(PopoverAdvertTest, ShowDimsFirstThenShowsPictureAndButton) {
    auto view = ZOQAirAdView::create(gfx::Screen::main()->bounds(), pictureFile("a.png"));
    view->show();
    EXPECT_EQ(view->superview(), nav->view());
    EXPECT_EQ(view->backgroundColor(), gfx::Color(0, 0, 0, 0.6));
    // Picture and button stay hidden while the dimming comes in.
    EXPECT_TRUE(view->adImageView()->isHidden());
    EXPECT_TRUE(view->closeButton()->isHidden());
    // While only the dimming shows, touches reach the screen under it.
    const ui::Point corner(10, 10);
    // While only the dimming shows, a hit test at the corner finds a view outside the popover.
    auto under = window->hitTest(corner, nullptr);
    EXPECT_TRUE(under && !under->isDescendantOfView(view.get()));
    // After 0.26 seconds, picture and button are visible and the popover now catches the corner.
    runFor(0.26);
    EXPECT_FALSE(view->adImageView()->isHidden());
    EXPECT_FALSE(view->closeButton()->isHidden());
    EXPECT_TRUE(harness::UIDriver::isVisible(view->closeButton()));
    EXPECT_EQ(window->hitTest(corner, nullptr), view);
}

TEST_F(PopoverAdvertTest, DismissalsDeleteThePicture) {
    // Close button: the picture shrinks to 1 % while the dimming fades, then the view goes.
    std::string file = pictureFile("close.png");
    auto view = ZOQAirAdView::create(gfx::Screen::main()->bounds(), file);
    view->show();
    runFor(0.3);
    int done = 0;
    // The close button deletes the file and removes itself at once. The shrink and fade take
    // between 0.34 and 0.36 seconds before the view leaves and the block runs.
    view->disMissWithTapClosed(ZOQAirAdView::kTapClose, [&] { ++done; });
    EXPECT_FALSE(fnd::FileManager::fileExists(file));
    EXPECT_FALSE(view->closeButton()->superview());
    EXPECT_EQ(view->adImageView()->transform(), ui::AffineTransform::scaling(0.01, 0.01));
    EXPECT_EQ(view->backgroundColor(), gfx::Color(0, 0, 0, 0));
    runFor(0.34);
    EXPECT_TRUE(view->superview());
    EXPECT_EQ(done, 0);
    runFor(0.02);
    EXPECT_FALSE(view->superview());
    EXPECT_EQ(done, 1);

    // A tap on the picture: gone at once.
    file = pictureFile("tap.png");
    view = ZOQAirAdView::create(gfx::Screen::main()->bounds(), file);
    view->show();
    runFor(0.3);
    // kTapPicture skips the animation: the view is gone, the block has run and the file is deleted
    // at once.
    view->disMissWithTapClosed(ZOQAirAdView::kTapPicture, [&] { ++done; });
    EXPECT_FALSE(view->superview());
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(fnd::FileManager::fileExists(file));
}

// --- the decision

class PopoverDecisionTest : public PopoverAdvertTest {
protected:
    void SetUp() override {
        PopoverAdvertTest::SetUp();
        // Created over the home controller, so its view lands on nav's view.
        popover = Popover::create(home);
    }
    std::vector<std::string> positionsAsked() {
        std::vector<std::string> out;
        for (const auto& r : service().state().requestLog(QVMAdvertQuery::kPath)) out.push_back(r.param("parentcode"));
        return out;
    }
    void request() {
        popover->requestAD();
        settleNetwork();
        // 0.3 seconds covers the 0.26-second show.
        runFor(0.3);
    }
    void closeIt() {
        ASSERT_TRUE(popover->adView());
        ASSERT_TRUE(harness::UIDriver::tap(popover->adView()->closeButton()));
        // 0.4 seconds covers the close animation.
        runFor(0.4);
        EXPECT_FALSE(popover->adView());
    }
    bool installedFlag() { return defaults()->boolForKey(Popover::kUserInstalledAPPLaunchKey); }
    size_t viewsOnScreen() {
        size_t n = 0;
        // Counts popover views actually on the navigation view, since adView() alone would not
        // reveal a second one.
        for (const auto& v : nav->view()->subviews()) n += std::dynamic_pointer_cast<ZOQAirAdView>(v) != nullptr;
        return n;
    }
};

TEST_F(PopoverDecisionTest, ANewInstallSeesItsAdvertOnceThenReturningUserAdverts) {
    // A fresh install asks the new-user position and sets the installed flag once the advert
    // shows.
    request();
    EXPECT_EQ(positionsAsked(), std::vector<std::string>{"app_qdtcgg_new"});
    ASSERT_TRUE(popover->adView());
    EXPECT_TRUE(installedFlag());
    EXPECT_EQ(popover->adView()->superview(), nav->view());
    const std::string file = popover->adView()->filePath;
    EXPECT_EQ(file, Handler::popoverDirectory() + "/popover_new.png");

    request();  // on screen: nothing is asked
    EXPECT_EQ(positionsAsked().size(), 1u);
    closeIt();
    // Closing deleted the downloaded file.
    EXPECT_FALSE(fnd::FileManager::fileExists(file));

    // With the flag set, the returning-user position is asked and its picture URL is remembered.
    request();
    EXPECT_EQ(positionsAsked().back(), "app_qdtcgg_old");
    ASSERT_TRUE(popover->adView());
    EXPECT_EQ(defaults()->stringForKey(Popover::kOldUserCurrentAdvertLinkKey), staticURL("popover_old.png"));
    closeIt();

    // The same returning-user picture is not shown twice; a new one is.
    request();
    // The position is asked again, but the remembered URL matches, so there is no download and no
    // view.
    EXPECT_EQ(positionsAsked().size(), 3u);
    EXPECT_FALSE(popover->adView());
    EXPECT_EQ(received("/zoq/static/advert/popover_old.png"), 1u);
    setAdverts(QVMAdvertQuery::kPopoverOldPosition,
               json::array({{{"picurl", "/zoq/static/advert/mine.png"}, {"piclink", "#"}}}));
    // A different picture URL is shown and becomes the remembered one.
    request();
    ASSERT_TRUE(popover->adView());
    EXPECT_EQ(defaults()->stringForKey(Popover::kOldUserCurrentAdvertLinkKey), staticURL("mine.png"));
}

TEST_F(PopoverDecisionTest, NothingToShowChangesNoPreference) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"picture none", [&] { setAdverts(QVMAdvertQuery::kPopoverNewPosition, json::array({{{"picurl", "#"}}})); }},
        {"picture null",
         [&] { setAdverts(QVMAdvertQuery::kPopoverNewPosition, json::array({{{"picurl", nullptr}}})); }},
        {"empty list", [&] { setAdverts(QVMAdvertQuery::kPopoverNewPosition, json::array()); }},
        {"download fails",
         [&] {
             setAdverts(QVMAdvertQuery::kPopoverNewPosition,
                        json::array({{{"picurl", "/zoq/static/advert/nothing.png"}}}));
         }},
        {"query refused", [&] { service().state().forceEnvelopeCode(QVMAdvertQuery::kPath, 5); }},
        {"transport failure", [&] { service().state().forceHTTPStatus(QVMAdvertQuery::kPath, 502); }},
    };
    // Cases follow one another without a reset. Each must leave the flag unset, so the new
    // position is asked again, and keep no file.
    for (const auto& c : cases) {
        c.arrange();
        request();
        EXPECT_FALSE(popover->adView()) << c.what;
        EXPECT_FALSE(defaults()->containsKey(Popover::kUserInstalledAPPLaunchKey)) << c.what;
        EXPECT_EQ(positionsAsked().back(), "app_qdtcgg_new") << c.what;  // asked again next time
        EXPECT_TRUE(popoverFiles().empty()) << c.what;
    }
}

TEST_F(PopoverDecisionTest, APictureTapClosesAndOpensTheLinkUnlessItIsNone) {
    request();
    ASSERT_TRUE(popover->adView());
    auto view = popover->adView();
    ASSERT_TRUE(harness::UIDriver::tap(view->adImageView()));
    // The tap removes the view at once, before the page is pushed.
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(popover->adView());
    runFor(1);
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, url("/m/tpk/contract/detail.do?encryptId=TmV3YmllMDAx%2B%2F%3D"));  // the product it shows
    // The page hides the tab bar.
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    nav->popToRootViewControllerAnimated(false);
    runFor(1);

    // The first advert set the flag, so this request asks the old position, whose link is none.
    setAdverts(QVMAdvertQuery::kPopoverOldPosition,
               json::array({{{"picurl", "/zoq/static/advert/popover_old.png"}, {"piclink", "#"}}}));
    request();
    ASSERT_TRUE(popover->adView());
    ASSERT_TRUE(harness::UIDriver::tap(popover->adView()->adImageView()));
    runFor(1);
    EXPECT_FALSE(popover->adView());
    // Only the home screen remains: no page was pushed.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(PopoverDecisionTest, AFileThatIsNoPictureShowsNoPopover) {
    const std::string png = gfx::Image::withColor(gfx::Color::redColor())->pngData();
    std::string damaged = png;  // whole in length, one byte of its pixel data changed
    const size_t idat = damaged.find("IDAT");
    // Flips some bits of the third byte of the IDAT data, so the chunk's stored CRC no longer
    // matches.
    damaged[idat + 6] ^= 0x5a;
    // The same change with the chunk's checksum made again: sound chunks, a broken stream.
    std::string resealed = damaged;
    // The chunk length is the big-endian 4 bytes before the IDAT type.
    const size_t length = (size_t(uint8_t(png[idat - 4])) << 24) | (size_t(uint8_t(png[idat - 3])) << 16) |
                          (size_t(uint8_t(png[idat - 2])) << 8) | size_t(uint8_t(png[idat - 1]));
    // CRC-32 as PNG uses it: start from all ones, run the reflected polynomial 0xedb88320 over
    // type and data (4 + length bytes), then complement. 0u - (crc & 1u) is all ones when the low
    // bit is set and zero otherwise.
    uint32_t crc = 0xffffffffu;
    for (size_t i = idat; i < idat + 4 + length; ++i) {
        crc ^= uint8_t(resealed[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The CRC follows the data, most significant byte first.
    for (int i = 0; i < 4; ++i) resealed[idat + 4 + length + i] = char(crc >> (24 - 8 * i));
    for (const std::string& bytes :
         {std::string("<html>502</html>"), std::string(), png.substr(0, 40), damaged, resealed}) {
        ASSERT_TRUE(fnd::FileManager::writeFile(Handler::pathForFileName("broken.png"), bytes));
        popover->showAdPopoverViewWithFilePath("broken.png", "#");
        runFor(0.3);
        EXPECT_FALSE(popover->adView());
        EXPECT_EQ(viewsOnScreen(), 0u);
        EXPECT_FALSE(fnd::FileManager::fileExists(Handler::pathForFileName("broken.png")));
    }
}

TEST_F(PopoverDecisionTest, OnePopoverAtATimeAndEachViewsButtonsActOnIt) {
    // A quick background and foreground ask once and show one view.
    popover->requestAD();
    popover->requestAD();
    settleNetwork();
    runFor(0.3);
    EXPECT_EQ(positionsAsked().size(), 1u);
    EXPECT_EQ(received("/zoq/static/advert/popover_new.png"), 1u);
    ASSERT_TRUE(popover->adView());
    EXPECT_EQ(viewsOnScreen(), 1u);

    // A picture that arrives while one is shown is dropped, never shown.
    const std::string second = Handler::pathForFileName("second.png");
    ASSERT_TRUE(fnd::FileManager::writeFile(second, gfx::Image::withColor(gfx::Color::redColor())->pngData()));
    auto first = popover->adView();
    // A second picture that arrives while one shows is dropped, and its file is deleted.
    popover->showAdPopoverViewWithFilePath("second.png", "#");
    EXPECT_EQ(popover->adView(), first);
    EXPECT_EQ(viewsOnScreen(), 1u);
    EXPECT_FALSE(fnd::FileManager::fileExists(second));

    // Closing: nothing is asked until the view has gone.
    ASSERT_TRUE(harness::UIDriver::tap(first->closeButton()));
    // 0.1 seconds into the close the view is still there, so requestAD must ask nothing.
    runFor(0.1);
    popover->requestAD();
    settleNetwork();
    EXPECT_EQ(positionsAsked().size(), 1u);
    runFor(0.3);
    EXPECT_FALSE(popover->adView());
    EXPECT_EQ(viewsOnScreen(), 0u);

    // While a picture downloads, another decision downloads nothing more.
    auto model = ZOQADImageContainerModel::fromJSON(
        {{"retcode", 0}, {"data", {{"list", {{{"picurl", staticURL("popover_old.png")}, {"piclink", "#"}}}}}}});
    ASSERT_TRUE(model);
    // The same model twice while the first download runs gives only one download.
    popover->showAdImageView(*model, QVMAdvertQuery::kPopoverOldPosition);
    popover->showAdImageView(*model, QVMAdvertQuery::kPopoverOldPosition);
    settleNetwork();
    runFor(0.3);
    EXPECT_EQ(received("/zoq/static/advert/popover_old.png"), 1u);
    ASSERT_TRUE(popover->adView());
    EXPECT_EQ(viewsOnScreen(), 1u);

    // A late tap on the view that has gone leaves the one shown now alone.
    auto shown = popover->adView();
    ASSERT_NE(shown, first);
    // A close from the first view, already gone, must not touch the view now shown.
    first->didPressedCloseButton();
    runFor(0.5);
    EXPECT_EQ(popover->adView(), shown);
    EXPECT_TRUE(shown->superview());
    ASSERT_TRUE(harness::UIDriver::tap(shown->closeButton()));
    runFor(0.4);
    EXPECT_FALSE(popover->adView());
    EXPECT_EQ(viewsOnScreen(), 0u);
}
