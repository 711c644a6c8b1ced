#pragma once

#include <memory>

#include "shell/base/QVMBaseTableViewController.h"

class QVMShadeGuideView;

// The mine tab's root ("我的"). For now: its tab item, the mine coach mark
// and, for a logged-in user, the left bar item to the personal page.
class QVMMineViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMMineViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMMineShadeViewShowed";

    QVMMineViewController() = default;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<QVMShadeGuideView>& shadeView() const { return shadeView_; }
    // The left bar item of a logged-in user (the personal page); none otherwise.
    void showNavigationLeftButton();
    void didPressedLeftButton();

private:
    std::shared_ptr<QVMShadeGuideView> shadeView_;
};
