/*
 * Exercises the QR scanning screen inside a tab bar whose first tab is a navigation stack. The
 * fixture builds a key window with four stacks, pushes a fresh scanner onto the first, and feeds
 * the simulated camera generated code images, raw frames or injected metadata objects. Tests check
 * the layout of the camera window, mask and sweeping line, and the alert shown when the camera is
 * refused. They also check that own links of the configured API base push web pages or switch
 * tabs, that foreign text is handed to the application only after confirmation, that only the
 * first code counts, and that leaving tears down camera and timer. Outcomes are read from captured
 * log lines, the first stack's top controller, the selected tab and the application's list of
 * opened URLs.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/network/QVMConfig.h"
#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureFrame.h"
#include "platform/device/CaptureMetadataOutput.h"
#include "platform/device/CaptureSession.h"
#include "platform/device/CaptureVideoPreviewLayer.h"
#include "platform/device/QRCode.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/scan/ScanViewController.h"
#include "shell/scan/VPScanLineView.h"
#include "shell/scan/VPScanMaskView.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace {

// The API base configured for every test here; the own-link cases build their texts from it, and
// the hostile texts only mention its host.
constexpr const char* kBase = "https://api.harvest.test";

class ScannerTest : public harness::HarvestTest {
protected:
    // The API base is set before any screen exists, and log lines are routed into logs. The
    // window's root is a tab bar of four stacks, each rooted at a plain base controller; the robo
    // case expects index 2 to exist. runUntilIdle lets the tab bar settle before a test pushes.
    void SetUp() override {
        HarvestTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, kBase);
        fnd::Log::setSink([this](const std::string& line) { logs.push_back(line); });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        std::vector<ui::ViewControllerPtr> stacks;
        for (int i = 0; i < 4; ++i) stacks.push_back(ui::NavigationController::create(QVMBaseViewController::create()));
        tabs = ui::TabBarController::create();
        tabs->setViewControllers(stacks);
        window->setRootViewController(tabs);
        runUntilIdle();
    }
    // The log sink captures this fixture, so it is cleared first and no later log line reaches the
    // vector. The scanner is dropped before the window lets go of its root.
    void TearDown() override {
        fnd::Log::setSink(nullptr);
        scanner.reset();
        if (window) window->setRootViewController(nullptr);
        tabs.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    // static_pointer_cast is valid only because SetUp filled every tab with a
    // NavigationController.
    std::shared_ptr<ui::NavigationController> homeStack() const {
        return std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers().front());
    }
    // Each call makes a new scanner and pushes it without animation, hiding the tab bar. The half
    // second lets the screen start its session and line timer, which the tests check right after.
    void openScanner() {
        scanner = ScanViewController::create();
        scanner->setHidesBottomBarWhenPushed(true);
        homeStack()->pushViewController(scanner, false);
        runFor(0.5);
    }
    // Shows the camera a QR code of the text, made with qrencode and read back by zbar.
    void scan(const std::string& text) {
        // The image is written to the same sandbox path and replaced on each call. A failed ASSERT
        // returns only from this helper, so the calling test goes on.
        const std::string path = sandbox() + "/code.png";
        ASSERT_TRUE(dev::QRCode::writePNG(text, path));
        ASSERT_TRUE(dev::CaptureDevice::defaultDeviceWithMediaType()->captureImageFile(path));
        runUntilIdle();
    }
    // Reads through the scanner's public members; it needs a non-null captureSession, which exists
    // only when the camera was authorized.
    bool scanning() const { return scanner->scanView->captureSession->isRunning(); }
    // Sweeping means all four conditions hold: a timer exists, it is valid, the line view is still
    // the mask's subview, and it is not hidden. A stopped scan may fail any one of them.
    bool lineSweeping() const {
        auto mask = scanner->scanView->maskView;
        auto timer = mask->lineTimer();
        return timer && timer->isValid() && mask->lineView()->superview() == mask && !mask->lineView()->isHidden();
    }
    // Null when the first stack's top is not a web page controller, for example the scanner itself
    // after a code that pushed nothing.
    std::shared_ptr<QVMBaseWebViewController> pushedPage() const {
        return std::dynamic_pointer_cast<QVMBaseWebViewController>(homeStack()->topViewController());
    }
    // URLs handed to the application to open outside the client; empty unless a foreign link was
    // confirmed.
    std::vector<std::string> opened() const { return ui::Application::sharedApplication()->openedURLs(); }

    std::vector<std::string> logs;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ScanViewController> scanner;
};

TEST_F(ScannerTest, ScreenSetsUpCameraWindowAndMask) {
    openScanner();
    EXPECT_EQ(scanner->title(), "二维码");
    auto scanView = scanner->scanView;
    ASSERT_TRUE(scanView);
    const ui::Rect b = scanner->view()->bounds();
    EXPECT_EQ(scanView->frame(), b);
    EXPECT_EQ(scanView->maskWidth, 222);
    // The expected window is 222 wide and centred across, centred vertically in the height less
    // 64, then raised 40. For a 375 by 667 view, x = (375-222)/2 = 76.5 and y = (667-64-222)/2 -
    // 40 = 150.5.
    const ui::Rect window((b.width() - 222) / 2, (b.height() - 64 - 222) / 2 - 40, 222, 222);
    EXPECT_EQ(scanView->scanRect, window);

    auto remind = scanView->remind();
    EXPECT_EQ(remind->superview(), scanView);
    EXPECT_EQ(remind->text(), "对准二维码到框内即可扫描");
    // The hint sits 30 above the window, 25 high and as wide as it.
    EXPECT_EQ(remind->frame(), ui::Rect(window.x(), window.y() - 30, 222, 25));

    auto session = scanView->captureSession;
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->sessionPreset(), dev::kCaptureSessionPreset1920x1080);
    EXPECT_EQ(scanView->metadataOutput->metadataObjectTypes(), std::vector<std::string>{dev::kMetadataObjectTypeQRCode});
    // The rect of interest is the whole frame in normalized units, so codes outside the drawn
    // window are read too.
    EXPECT_EQ(scanView->metadataOutput->rectOfInterest(), (dev::CaptureRect{0, 0, 1, 1}));
    EXPECT_EQ(scanView->videoPreviewLayer->videoGravity(), dev::VideoGravity::ResizeAspectFill);

    // The mask lies above the camera view in the screen's view, with the same window.
    auto mask = scanView->maskView;
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->superview(), scanner->view());
    // Being the last subview of the screen's view puts the mask above the camera view.
    EXPECT_EQ(scanner->view()->subviews().back(), mask);
    EXPECT_EQ(ui::Rect(mask->maskLeft(), mask->maskTop(), mask->maskWidth(), mask->maskWidth()), window);
    EXPECT_EQ(mask->borderColor, ui::Color::whiteColor());
    EXPECT_TRUE(lineSweeping());
    EXPECT_EQ(mask->lineView()->gradientLayer()->colors().size(), 7u);

    // The line sweeps from the window's top to its bottom every 2 s.
    runFor(1.0);
    const double lineHeight = mask->lineView()->frame().height();
    // One second apart, the line is found at the same place both times: its bottom edge on the
    // window's bottom edge.
    EXPECT_DOUBLE_EQ(mask->lineView()->frame().y(), window.y() + 222 - lineHeight);
    runFor(1.0);
    EXPECT_DOUBLE_EQ(mask->lineView()->frame().y(), window.y() + 222 - lineHeight);
}

TEST_F(ScannerTest, CameraPictureShowsBehindTheMask) {
    openScanner();
    auto scanView = scanner->scanView;
    auto preview = scanView->videoPreviewLayer;
    ASSERT_TRUE(preview);
    ASSERT_FALSE(scanView->layer()->sublayers().empty());
    // The preview must be the first sublayer, below everything else the scan view draws, and fill
    // its bounds.
    EXPECT_EQ(scanView->layer()->sublayers().front(), preview);
    EXPECT_EQ(preview->frame(), scanView->bounds());

    // The camera sees a red wall: clear inside the window, dimmed around it.
    dev::CaptureFrame wall(108, 192, dev::CaptureFrame::Format::RGBA, 0);
    // The frame starts as all zero bytes. Setting byte 0 (red) and byte 3 (alpha) of each RGBA
    // pixel to 255 makes it opaque pure red at 108 by 192, a 9:16 picture.
    for (size_t i = 0; i < wall.pixels().size(); i += 4) wall.pixels()[i] = wall.pixels()[i + 3] = 255;
    dev::CaptureDevice::defaultDeviceWithMediaType()->captureFrame(wall);
    runUntilIdle();
    // Rendering at scale 1 keeps canvas coordinates equal to view points, so the window's midpoint
    // and the corner sample can be used directly.
    auto canvas = ui::renderToCanvas(scanner->view(), 1);
    ASSERT_TRUE(canvas);
    const ui::Rect w = scanView->scanRect;
    EXPECT_EQ(canvas->colorAt({w.midX(), w.midY()}), ui::Color::fromHex(0xFF0000));
    const ui::Color around = canvas->colorAt({5, scanView->bounds().height() - 5});
    // Sampled 5 points in from the bottom-left corner, outside the window: red is dimmed to about
    // 0.7 and green and blue stay 0, so the mask darkens the picture without tinting it.
    EXPECT_NEAR(around.red(), 0.7, 0.01);
    EXPECT_EQ(around.green(), 0);
    EXPECT_EQ(around.blue(), 0);
}

// Builds the scan view directly with side 0 and a red border, outside any screen. The window, scan
// rect and mask all fall back to 240, and the border colour passes to the mask.
TEST_F(ScannerTest, ScanViewOfSideZeroUsesTwoHundredForty) {
    auto parent = ui::View::create(ui::Rect(0, 0, 375, 667));
    window->addSubview(parent);
    auto scanView = std::make_shared<VPScanQrCodeView>(parent->bounds(), 0, ui::Color::redColor());
    parent->addSubview(scanView);
    EXPECT_EQ(scanView->maskWidth, 240);
    EXPECT_EQ(scanView->scanRect.width(), 240);
    EXPECT_EQ(scanView->maskView->maskWidth(), 240);
    EXPECT_EQ(scanView->maskView->borderColor, ui::Color::redColor());
}

TEST_F(ScannerTest, RefusedCameraShowsTheAlertAndOnlyTheMask) {
    // Authorization is denied before the screen opens, so its camera setup takes the refused path.
    dev::CaptureDevice::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    openScanner();
    auto alert = harness::UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "请在系统设置中开启相机（设置>隐私>相机>开启）");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "知道了");
    // No session is created, yet the line still sweeps. The error is logged after a fixed prefix
    // and is searched by substring, since its text follows the prefix.
    EXPECT_FALSE(scanner->scanView->captureSession);
    EXPECT_TRUE(lineSweeping());
    bool logged = false;
    for (const auto& line : logs) logged |= line.find("打开摄像头错误：") != std::string::npos;
    EXPECT_TRUE(logged);
    // The alert's single action must be tappable to dismiss it.
    EXPECT_TRUE(harness::UIDriver::tapAlertAction("知道了"));
}

// One scanned text and its outcome. page is the exact URL expected on top of the first stack. robo
// says the tab bar must end on index 2 instead of 0.
struct OwnCase {
    std::string text;
    std::string page; // the page pushed, empty for none
    bool robo = false;
};

TEST_F(ScannerTest, OwnLinksOpenPagesOrTheRoboTab) {
    const std::string base = kBase;
    // The outcomes show the rules. The _url value is percent-decoded once and appended to the
    // base; in the first case %2B becomes + and the literal + stays, giving q=a+b+c. _nid=1
    // switches tabs and wins over _url, and id 3 does nothing. A text that splits into three parts
    // at the key, or has nothing after the key, or decodes to invalid UTF-8, counts as having no
    // key. A _url not starting with / is ignored, as is one decoding to a blank. //evil.example is
    // still appended to the base.
    const OwnCase cases[] = {
        {base + "/m/a.do?x=1&_url=%2Fm%2Fb.do%3Fq%3Da%2Bb+c", base + "/m/b.do?q=a+b+c"},
        {base + "/m/y.do", base + "/m/y.do"},                          // no keys: the whole text
        {base + "/m/a_url=/m/x.do", base + "/m/x.do"},                 // a key in the path counts too
        {base + "/x?_nid=1&_url=%2Fm%2Fb.do", "", true},               // the tab wins over the page
        {base + "/x?_nid=3", ""},                                      // an unknown id does nothing
        {base + "/x?_nid_nid=1", base + "/x?_nid_nid=1"},              // split in three: no id
        {base + "/x?a=1&_url", base + "/x?a=1&_url"},                  // a key at the very end is absent
        {base + "/x?_nid=%E4%BD", base + "/x?_nid=%E4%BD"},            // not UTF-8: absent
        {base + "/x?_url=.evil.example%2Fm", base + "/x?_url=.evil.example%2Fm"}, // not a path
        {base + "/x?_url=%2F%2Fevil.example%2Fm", base + "//evil.example/m"},     // still on the API host
        {base + "/x?_url=%2Fm%2F%20x", base + "/x?_url=%2Fm%2F%20x"},   // a blank in the built address
    };
    // Each case starts on tab 0 with a new scanner and pops back to the root afterwards, so stack
    // depth and tab never carry over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tabs->setSelectedIndex(0);
        openScanner();
        scan(c.text);
        // Every own link stops the camera without a confirmation alert, whether a page, a tab
        // switch or nothing follows.
        EXPECT_FALSE(scanning());
        EXPECT_FALSE(harness::UIDriver::visibleAlert());
        EXPECT_EQ(tabs->selectedIndex(), c.robo ? 2u : 0u);
        if (c.page.empty()) {
            // With no page expected, the scanner itself stays on top.
            EXPECT_EQ(homeStack()->topViewController(), scanner);
        } else {
            auto page = pushedPage();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url, c.page);
            EXPECT_EQ(page->fromVC, QVMWebFromScan);
            EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        }
        homeStack()->popToRootViewControllerAnimated(false);
        runFor(0.5);
    }
    // None of the own cases opens anything through the application.
    EXPECT_TRUE(opened().empty());
}

TEST_F(ScannerTest, ForeignLinksOpenOnlyAfterConfirmation) {
    // Each text mentions the API host but is foreign. The host appears in a query, as a prefix of
    // another host, or around an @ with a backslash or encoded slash before it. Others use plain
    // http, another port or another scheme, or have no scheme at all.
    const std::string hostile[] = {
        "https://evil.example/?u=api.harvest.test",
        "https://api.harvest.test.evil.example/m/a.do",
        "https://evil.example\\@api.harvest.test/m/a.do",
        "https://api.harvest.test@evil.example/m/a.do",
        "https://evil.example%2f@api.harvest.test/m/a.do",
        "http://api.harvest.test/m/a.do",
        "https://api.harvest.test:8443/m/a.do",
        "ftp://api.harvest.test/m/a.do",
        "api.harvest.test/m/a.do?_nid=1",
    };
    openScanner();
    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        scan(text);
        EXPECT_FALSE(scanning());
        auto alert = harness::UIDriver::visibleAlert();
        ASSERT_TRUE(alert);
        // The message is a fixed prompt followed directly by the scanned text, with no separator.
        EXPECT_EQ(alert->message(), "可能存在风险，是否打开链接?" + text);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "取消");
        EXPECT_EQ(alert->actions()[1]->title(), "确定");
        // Cancel must restart both the camera and the line and leave tab and stack untouched,
        // because the loop scans the next text with the same scanner.
        EXPECT_TRUE(harness::UIDriver::tapAlertAction("取消"));
        runFor(0.5);
        EXPECT_TRUE(scanning());
        EXPECT_TRUE(lineSweeping());
        EXPECT_EQ(tabs->selectedIndex(), 0u);
        EXPECT_EQ(homeStack()->topViewController(), scanner);
    }
    EXPECT_TRUE(opened().empty());

    // Confirming hands exactly the scanned text to the application, and scanning resumes.
    scan("https://evil.example/pay?x=1");
    EXPECT_TRUE(harness::UIDriver::tapAlertAction("确定"));
    runFor(0.5);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://evil.example/pay?x=1"});
    EXPECT_TRUE(scanning());

    // Confirming a text that is no address opens nothing and scans again.
    scan("付款 给 我");
    EXPECT_TRUE(harness::UIDriver::tapAlertAction("确定"));
    runFor(0.5);
    // The list still holds only the earlier entry.
    EXPECT_EQ(opened().size(), 1u);
    EXPECT_TRUE(scanning());
}

TEST_F(ScannerTest, OnlyTheFirstQRCodeCounts) {
    openScanner();
    auto camera = dev::CaptureDevice::defaultDeviceWithMediaType();
    // An EAN-13 object is not a QR type, so it is ignored and the camera keeps running.
    camera->injectMetadataObject("4006381333931", dev::kMetadataObjectTypeEAN13Code);
    runUntilIdle();
    EXPECT_TRUE(scanning());
    // Two QR objects arrive before one idle turn, and only the first is acted on. The stack then
    // holds three controllers, root, scanner and the page for one.do, and the line timer is gone.
    camera->injectMetadataObject(std::string(kBase) + "/m/one.do");
    camera->injectMetadataObject(std::string(kBase) + "/m/two.do");
    runUntilIdle();
    EXPECT_FALSE(scanning());
    EXPECT_FALSE(scanner->scanView->maskView->lineTimer());
    ASSERT_TRUE(pushedPage());
    EXPECT_EQ(pushedPage()->url, std::string(kBase) + "/m/one.do");
    EXPECT_EQ(homeStack()->viewControllers().size(), 3u);
}

TEST_F(ScannerTest, LeavingWithoutAResultStopsCameraAndLine) {
    openScanner();
    // Weak references observe whether session, mask and timer outlive the scanner without keeping
    // them alive.
    std::weak_ptr<dev::CaptureSession> session = scanner->scanView->captureSession;
    std::weak_ptr<VPScanMaskView> mask = scanner->scanView->maskView;
    std::weak_ptr<fnd::Timer> line = mask.lock()->lineTimer();
    homeStack()->popViewControllerAnimated(false);
    // After the pop, the fixture's pointer is the last one the test holds. Dropping it and running
    // a second lets deallocation finish.
    scanner.reset();
    runFor(1.0);
    EXPECT_TRUE(mask.expired());
    // The timer may be freed or only invalidated, and the session may be freed or stopped; either
    // passes.
    EXPECT_TRUE(line.expired() || !line.lock()->isValid());
    EXPECT_TRUE(!session.lock() || !session.lock()->isRunning());
    bool scanDealloc = false, maskDealloc = false;
    for (const auto& l : logs) {
        // These are the exact log lines written when the scanner and the mask are freed.
        scanDealloc |= l == "dealloc";
        maskDealloc |= l == "VPScanMaskView dealloc";
    }
    EXPECT_TRUE(scanDealloc);
    EXPECT_TRUE(maskDealloc);
}

} // namespace
