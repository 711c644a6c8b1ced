#pragma once

#include <memory>

#include "shell/base/QVMBaseTableViewController.h"

class QVMShadeGuideView;

// The mine tab's root ("我的"). For now: its tab item, the mine coach mark,
// a header rebuilt on every appearance ("登录/注册" for a logged-out user,
// whose tap asks for the login; the user's name once logged in) and, for a
// logged-in user, the left bar item to the personal page.
class QVMMineViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMMineViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMMineShadeViewShowed";
    static constexpr const char* kLoginPrompt = "登录/注册";

    QVMMineViewController() = default;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<QVMShadeGuideView>& shadeView() const { return shadeView_; }
    // Presents the login; its success closes it again.
    void tapHeaderImage();
    // The left bar item of a logged-in user (the personal page); none otherwise.
    void showNavigationLeftButton();
    void didPressedLeftButton();

private:
    ui::ViewPtr unLoginHeader();
    ui::ViewPtr loginedHeader();

    std::shared_ptr<QVMShadeGuideView> shadeView_;
};
