#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/base/QVMBaseViewController.h"

class QVMMinePlatformFooterView;
class QVMMinePlatformProtocol;
namespace ui {
class TableView;
}

// "平台信息": what a logged-out user gets instead of the personal page: help,
// contact, about, safety and settings, with the hotline under the list.
class QVMMinePlatformViewController : public QVMBaseViewController {
    FND_CLASS(QVMMinePlatformViewController, QVMBaseViewController)

public:
    static constexpr const char* kTitle = "平台信息";
    static constexpr const char* kHelpCenterPath = "/m/account/helpcenter.do";
    static constexpr const char* kAboutUsPath = "/m/account/aboutus.do";
    static constexpr const char* kSafetyPath = "/m/account/safe.do";
    static constexpr const char* kHelpCenterEvent = "zoq_click_wd_bzzx";
    static constexpr const char* kContactUsEvent = "zoq_click_wd_lxwm";
    static constexpr const char* kAboutUsEvent = "zoq_click_wd_gywm";
    static constexpr const char* kSafetyEvent = "zoq_click_wd_aqbz";
    static constexpr const char* kSettingEvent = "zoq_click_sz";

    QVMMinePlatformViewController() = default;

    // Each made on first use.
    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<QVMMinePlatformProtocol>& protocol();
    const std::shared_ptr<QVMMinePlatformFooterView>& footerView();

    void viewDidLoad() override;
    void layoutPageSubviews();

    void didPressedHelpCenter();
    void didPressedContactUs();
    void didPressedAboutUs();
    void didPressedSafety();
    void didPressedSetting();
    // Records the key (when there is one), then opens the path on the API host.
    void openH5(const std::string& path, const std::optional<std::string>& trackAction);
    void didPressedCustomerService();

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<QVMMinePlatformProtocol> protocol_;
    std::shared_ptr<QVMMinePlatformFooterView> footerView_;
};
