#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace web {
class WebView;
}

// The service's contact channels, configured per build (settings, with this
// build's values as defaults), and the hotline call the pages offer.
class QVMServiceContact {
public:
    static constexpr const char* kHotlineSetting = "contact.hotline";
    static constexpr const char* kHotlineDialSetting = "contact.hotlineDial";
    static constexpr const char* kQQSetting = "contact.qq";
    static constexpr const char* kEmailSetting = "contact.email";
    static constexpr const char* kWeChatSetting = "contact.wechat";
    static constexpr const char* kWeiboSetting = "contact.weibo";

    static constexpr const char* kDefaultHotline = "400-860-1718";
    static constexpr const char* kDefaultHotlineDial = "4008601718";
    static constexpr const char* kDefaultQQ = "800018601";
    static constexpr const char* kDefaultEmail = "service@helantong.example";
    static constexpr const char* kDefaultWeChat = "禾澜通理财";
    static constexpr const char* kDefaultWeibo = "禾澜通官方微博";

    // The hotline as shown, with dashes.
    static std::string hotline();
    // The hotline in digits only, as dialled.
    static std::string hotlineDial();
    static std::string qq();
    static std::string email();
    static std::string wechat();
    static std::string weibo();

    // Loads "tel:" + the dial form in a new web view without size added to
    // `page`, so that the phone offers to call. Each call adds one more.
    static void dialHotline(const ui::ViewPtr& page);
};

// A web view's place in the view tree: the view keeps the web view alive
// as long as it is in a page.
class QVMDialWebView : public ui::View {
public:
    static std::shared_ptr<QVMDialWebView> create();
    QVMDialWebView();

    const std::shared_ptr<web::WebView>& webView() const { return webView_; }

private:
    std::shared_ptr<web::WebView> webView_;
};
