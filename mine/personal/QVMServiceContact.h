#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace web {
class WebView;
}

// The service's contact channels, settings of the build
// (resources/config/services.json), and the hotline call the pages offer.
class QVMServiceContact {
public:
    // The hotline as shown is QVMConfig's "app.hotline".
    static constexpr const char* kHotlineDialSetting = "app.hotlineDial";
    static constexpr const char* kQQSetting = "app.qq";
    static constexpr const char* kEmailSetting = "app.email";
    static constexpr const char* kWeChatSetting = "app.wechat";
    static constexpr const char* kWeiboSetting = "app.weibo";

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
