#include "mine/personal/QVMServiceContact.h"

#include "platform/foundation/Settings.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/WebView.h"

std::string QVMServiceContact::hotline() { return fnd::Settings::get(kHotlineSetting, kDefaultHotline); }
std::string QVMServiceContact::hotlineDial() { return fnd::Settings::get(kHotlineDialSetting, kDefaultHotlineDial); }
std::string QVMServiceContact::qq() { return fnd::Settings::get(kQQSetting, kDefaultQQ); }
std::string QVMServiceContact::email() { return fnd::Settings::get(kEmailSetting, kDefaultEmail); }
std::string QVMServiceContact::wechat() { return fnd::Settings::get(kWeChatSetting, kDefaultWeChat); }
std::string QVMServiceContact::weibo() { return fnd::Settings::get(kWeiboSetting, kDefaultWeibo); }

void QVMServiceContact::dialHotline(const ui::ViewPtr& page) {
    if (!page) return;
    auto dial = QVMDialWebView::create();
    net::HTTPRequest request;
    request.url = "tel:" + hotlineDial();
    dial->webView()->loadRequest(request);
    page->addSubview(dial);
}

std::shared_ptr<QVMDialWebView> QVMDialWebView::create() { return std::make_shared<QVMDialWebView>(); }

QVMDialWebView::QVMDialWebView() : ui::View(ui::Rect()), webView_(web::WebView::create()) {}
