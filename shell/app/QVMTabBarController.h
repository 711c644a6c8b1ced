#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TabBarController.h"

// The four-tab shell: home, wealth, smart (robo advisor), mine, each a
// navigation stack of its own. It answers the cross-screen notifications of
// pushes, version checks and H5 pages returning to a tab, refreshes the
// account overview for a logged-in user, and asks for the home pop-over.
class QVMHomePopoverAdvert;
class ZOQAirAdView;

class QVMTabBarController : public ui::TabBarController, public ui::TabBarControllerDelegate {
    FND_CLASS(QVMTabBarController, ui::TabBarController)

public:
    using Block = std::function<void()>;

    static constexpr const char* kAdvertQueryPath = "/mapi/tpk/appAdvert/queryAdvert";
    static constexpr const char* kExitWebViewNotification = "exitWebViewToNative";
    static constexpr const char* kAppStoreURLSetting = "app.storeURL";
    static constexpr const char* kDefaultAppStoreURL = "itms-apps://itunes.apple.com/app/id1000000000";

    struct Tab {
        const char* title;
        const char* image;
        const char* selectedImage;
        const char* analyticsKey;
    };
    static const std::vector<Tab>& tabs();

    static std::shared_ptr<QVMTabBarController> create();
    QVMTabBarController();
    ~QVMTabBarController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    // The four navigation stacks, and their freshly made roots.
    std::vector<ui::ViewControllerPtr> tabBarControllers();
    std::vector<ui::ViewControllerPtr> subControllers();

    // ui::TabBarControllerDelegate (user taps only).
    bool shouldSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr&) override { return true; }
    void didSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& vc) override;

    void changeToIndex(size_t index) { setSelectedIndex(index); }

    // Account overview refresh: any failure logs out.
    void getAccountInfo();
    void doWithResponseData(const nlohmann::json& reply);

    // The home pop-over advert (asked for after the launch rules).
    void requestAD();
    // The pop-over on screen, else null.
    std::shared_ptr<ZOQAirAdView> adView() const;

    // Notification handlers.
    void pushToH5(const std::string& url);
    void versionRise(const std::string& description);
    void mustVersionRise(const std::string& description);
    void H5ChangeToTabbarSelect(const nlohmann::json& object);

    // Unused by the client: screens present the login through their base.
    void showLoginViewController(Block success);

    // The store page the version alerts open.
    static std::string appStoreURL();

private:
    std::weak_ptr<QVMTabBarController> weakSelf() {
        return std::static_pointer_cast<QVMTabBarController>(self());
    }
    void openStorePage();

    std::vector<fnd::ObserverToken> observers_;
    std::shared_ptr<QVMHomePopoverAdvert> popover_;
};
