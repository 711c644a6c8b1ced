#include "shell/web/QVMHTMLViewController.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationItem.h"

FND_REGISTER_CLASS(QVMHTMLViewController);

std::string QVMHTMLViewController::registerAgreementHTML() {
    const std::string path = fnd::Bundle::mainBundle()->pathForResource(kAgreementResource, "html");
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void QVMHTMLViewController::viewDidLoad() {
    // The WebKit host's own request, made from the HTML text, loads nothing.
    QVMWKWebViewController::viewDidLoad();
    const ui::Size screen = gfx::Screen::main()->size();
    const ui::Rect frame(0, 0, screen.width, screen.height - 64);
    webView = web::WKWebView::create();
    // Its own page's failures (its process ended) show the host's error state,
    // and a retry's start takes it away again.
    webView->setNavigationDelegate(
        std::weak_ptr<web::WKNavigationDelegate>(std::static_pointer_cast<QVMWKWebViewController>(self())));
    addPageView(frame);
    loadPage();
    navigationItem()->setTitle(kTitle);
}

void QVMHTMLViewController::loadPage() {
    if (webView) webView->loadHTMLString(url, "");
}
