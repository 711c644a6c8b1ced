/*
 * Reads the contact channels from build settings and the shown hotline from QVMConfig. It dials
 * the hotline by loading a "tel:" request into a web view. That web view is held by a sizeless
 * view, which is added to the given page.
 */
#include "mine/personal/QVMServiceContact.h"

#include "core/network/QVMConfig.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/WebView.h"

std::string QVMServiceContact::hotline() { return QVMConfig::hotline(); }
std::string QVMServiceContact::hotlineDial() { return fnd::Settings::get(kHotlineDialSetting); }
std::string QVMServiceContact::qq() { return fnd::Settings::get(kQQSetting); }
std::string QVMServiceContact::email() { return fnd::Settings::get(kEmailSetting); }
std::string QVMServiceContact::wechat() { return fnd::Settings::get(kWeChatSetting); }
std::string QVMServiceContact::weibo() { return fnd::Settings::get(kWeiboSetting); }

void QVMServiceContact::dialHotline(const ui::ViewPtr& page) {
    // A null page gets nothing: no web view is made and nothing is dialled.
    if (!page) return;
    auto dial = QVMDialWebView::create();
    net::HTTPRequest request;
    request.url = "tel:" + hotlineDial();
    dial->webView()->loadRequest(request);
    // Adding the dial view to the page is what keeps it, and its web view, alive after this
    // returns. Nothing here removes it again.
    page->addSubview(dial);
}

std::shared_ptr<QVMDialWebView> QVMDialWebView::create() { return std::make_shared<QVMDialWebView>(); }

// The empty rect gives the view no size, so it takes no room in the page.
QVMDialWebView::QVMDialWebView() : ui::View(ui::Rect()), webView_(web::WebView::create()) {}
