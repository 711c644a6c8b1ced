#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/base/QVMBaseViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class ScrollView;
} // namespace ui
class QVMRoboAdvisorGuideView;

// The robo-advisor tab (tab 2). It follows the service's robo-advisor switch:
// open, the turning guide whose start button leads (after a login) to the
// risk test and whose "了解更多" opens the introduction; closed (and until a
// read succeeds), a still picture. The switch is read on every appearance
// while the network is reachable and on pull to refresh.
class QVMRoboAdvisorViewController : public QVMBaseViewController {
    FND_CLASS(QVMRoboAdvisorViewController, QVMBaseViewController)

public:
    static constexpr const char* kRiskTestPath = "/m/fintech/risk_init.do";
    static constexpr const char* kIntroductionPath = "/m/fintech/choice_fintech.do";
    static constexpr const char* kClosedPicture = "RoboAdvisor_Guide";
    // Room the tab bar takes off the screen's height.
    static constexpr double kTabBarRoom = 49;
    // The pull's refresh waits this long before reading the switch.
    static constexpr double kRefreshDelay = 0.25;

    QVMRoboAdvisorViewController();
    ~QVMRoboAdvisorViewController() override;

    // Made on first use.
    std::shared_ptr<ui::ScrollView> scrollView();
    std::shared_ptr<ui::ImageView> bgImageView();
    std::shared_ptr<QVMRoboAdvisorGuideView> guideView();
    // The switch value shown now.
    bool isOpen() const { return isOpen_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void requestRoboAdvisorSwitch();
    void updateCurrentView();
    void setupRefreshHeader();
    void endRefresh();
    void didPressedTestButton();
    void didPressedMoreButton();
    // Records the event (when there is one), then opens the page for a
    // logged-in user, or after a successful login.
    void openH5(const std::string& path, const std::optional<std::string>& trackAction);
    void layoutPageSubviews();

private:
    std::weak_ptr<QVMRoboAdvisorViewController> weakTab();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> bgImageView_;
    std::shared_ptr<QVMRoboAdvisorGuideView> guideView_;
    std::shared_ptr<fnd::Timer> refreshTimer_;
    bool isOpen_ = false;
};
