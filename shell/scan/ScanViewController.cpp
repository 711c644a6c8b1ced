/*
 * Handles a scanned QR code. Text that passes the service host check is read as query pieces that
 * select a tab or push an API-base page. Any other text is shown in a confirm alert that may open
 * it in another app, and scanning restarts when the alert closes.
 */
#include "shell/scan/ScanViewController.h"

#include <vector>

#include "Tool/Category/NSString/NSString+UrlEncode.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMHostCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/widgets/QVMAlertController.h"
#include "shell/web/QVMBaseWebViewController.h"

FND_REGISTER_CLASS(ScanViewController);

namespace {

constexpr const char* kNativeIDKey = "_nid";
constexpr const char* kPageKey = "_url";

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Each separator ends a part, so "a&&b" gives a, an empty part and b, and text without a
    // separator gives one part.
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The value after a key that splits the piece in exactly two: the rest
// without its separator character, percent-decoded. None when the key is
// not there once, nothing follows it, or the escapes are not UTF-8 text.
std::optional<std::optional<std::string>> keyValue(const std::string& piece, const char* key) {
    const auto parts = splitAt(piece, key);
    if (parts.size() != 2) return std::nullopt;
    // A key at the end of the piece gives a found key with no value, which still stops the
    // caller's search for the other key.
    if (parts[1].empty()) return std::optional<std::string>{};
    // substr(1) drops the character after the key, e.g. "x?_nid=1" split at "_nid" gives ["x?",
    // "=1"] and the value "1".
    return ext::urlDecodeUsingEncoding(parts[1].substr(1), ext::StringEncoding::UTF8);
}

// Characters that make an address read differently by different parsers.
bool hasAmbiguousCharacters(const std::string& text) {
    // Every byte at or below space, DEL and every byte of non-ASCII text count too.
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' ||
            c == '}' || c == '|' || c == '^')
            return true;
    return false;
}

// "scheme:" followed by something, without blanks or controls.
bool isOpenableURL(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || hasAmbiguousCharacters(text))
        return false;
    // The scheme must start with a letter and then hold only letters, digits, '+', '-' or '.',
    // e.g. "tel:1" passes while "1a:b" and ":x" do not.
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// The root tab bar controller of the key window (the navigation root's first screen).
std::shared_ptr<ui::TabBarController> rootTabController(const ui::ViewController& fallback) {
    auto window = ui::Window::keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) return tabs;
    // A navigation root counts only through its first screen.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root); nav && !nav->viewControllers().empty())
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(nav->viewControllers().front())) return tabs;
    return fallback.tabBarController();
}

} // namespace

void ScanViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    scanView = std::make_shared<VPScanQrCodeView>(view()->bounds(), kScanWindowSide, ui::Color::whiteColor());
    scanView->setDelegate(std::static_pointer_cast<ScanViewController>(self()));
    view()->addSubview(scanView);
}

bool ScanViewController::isOwnLink(const std::string& text) {
    // Both checks must pass; the character check runs first, so the host check never sees such
    // text.
    return !hasAmbiguousCharacters(text) && QVMHostCheck::isServiceURL(text);
}

std::optional<std::string> ScanViewController::pageURLForPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    // For example "/p" becomes the API base followed by "/p", which must itself pass isOwnLink.
    std::string url = QVMConfig::apiBase() + path;
    if (!isOwnLink(url)) return std::nullopt;
    return url;
}

void ScanViewController::vpScanQrCodeCompletedWithResult(const std::string& result) {
    if (!isOwnLink(result)) {
        confirmForeignLink(result);
        return;
    }
    handlerWithDestinationStr(result);
}

void ScanViewController::confirmForeignLink(const std::string& text) {
    std::weak_ptr<ScanViewController> weak = std::static_pointer_cast<ScanViewController>(self());
    auto restart = [weak] {
        // The restart holds the screen weakly, so the alert does not keep a closed screen alive.
        if (auto screen = weak.lock(); screen && screen->scanView) screen->scanView->startScan();
    };
    auto alert = QVMAlertController::alertWithTitle(
        "", std::string(kForeignLinkMessage) + text, kCancelTitle, [restart](const std::string&) { restart(); },
        {kConfirmTitle}, [restart, text](long index) {
            // Index 0 is the confirm button; text that is not openable is only dismissed, and
            // scanning restarts either way.
            if (index == 0 && isOpenableURL(text)) ui::Application::sharedApplication()->openURL(text);
            restart();
        });
    presentViewController(alert, true);
}

void ScanViewController::handlerWithDestinationStr(const std::string& text) {
    std::optional<std::string> nativeID, pageURL;
    for (const auto& piece : splitAt(text, "&")) {
        // The "_nid" key is tried first; only a piece that does not hold it exactly once is tried
        // for "_url", and a later piece overwrites an earlier value.
        if (auto value = keyValue(piece, kNativeIDKey)) {
            if (*value) nativeID = **value;
        } else if (auto path = keyValue(piece, kPageKey)) {
            if (*path)
                if (auto url = pageURLForPath(**path)) pageURL = *url;
        }
    }
    if (!nativeID && !pageURL) {
        // Own links with neither value open as a page, unchanged.
        pushPage(text);
        return;
    }
    doJumpWithNativeID(nativeID, pageURL);
}

void ScanViewController::doJumpWithNativeID(const std::optional<std::string>& nativeID,
                                            const std::optional<std::string>& wapURL) {
    // Only the value "1" selects a tab; any other native ID falls back to the page URL, and with
    // none nothing happens.
    if (nativeID == "1") {
        if (auto tabs = rootTabController(*this)) tabs->setSelectedIndex(kRoboAdvisorTab);
    } else if (wapURL) {
        pushPage(*wapURL);
    }
}

void ScanViewController::pushPage(const std::string& url) {
    auto page = QVMBaseWebViewController::initWithString(url);
    page->fromVC = QVMWebFromScan;
    page->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller the page is made but not shown.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
