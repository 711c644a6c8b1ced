// QR texts from the camera: the result rule and the own-link rule of the
// scanner. Whatever the text, a page the scanner opens in the client lies on
// the API host, and a foreign text only ever reaches the confirmation alert.
#include "core/network/QVMConfig.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/URLParts.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/scan/ScanViewController.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace fuzz {
namespace {

constexpr const char* kAPIBase = "https://api.harvest.test";

bool onAPIHost(const std::string& url) {
    const auto u = net::URLParts::parse(url);
    return u.valid && !u.userInfo && u.scheme == "https" && u.host == "api.harvest.test" && u.port == 443;
}

void setUp() {
    fnd::Log::setSink([](const std::string&) {});
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, kAPIBase);
}

void run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool own = ScanViewController::isOwnLink(text);
    check(!own || onAPIHost(text), "an own link is on the API host");
    if (auto page = ScanViewController::pageURLForPath(text))
        check(onAPIHost(*page), "a page path stays on the API host");

    auto nav = ui::NavigationController::create(QVMBaseViewController::create());
    auto scanner = ScanViewController::create();
    nav->pushViewController(scanner, false);
    scanner->vpScanQrCodeCompletedWithResult(text);
    fnd::RunLoop::main().runFor(1.0);

    auto top = nav->topViewController();
    if (auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(top)) {
        check(own, "only an own link opens a page");
        check(onAPIHost(page->url), "a page opened from a code is on the API host");
    } else {
        check(top == scanner, "nothing but a page is pushed");
    }
    const bool alert = std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController()) != nullptr;
    check(alert == !own, "a foreign text asks first, an own link never does");
    nav->dismissViewControllerAnimated(false);
    fnd::RunLoop::main().runFor(1.0);
}

} // namespace

extern const Target kQRTarget{"qr", setUp, run, nullptr};

} // namespace fuzz
