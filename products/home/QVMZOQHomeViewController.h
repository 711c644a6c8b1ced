#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMShadeGuideView;

// The home tab's root ("首页"). For now: its tab item and the home coach mark.
class QVMZOQHomeViewController : public KKTableViewController {
    FND_CLASS(QVMZOQHomeViewController, KKTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMHomeShadeViewShowed";
    static constexpr double homeCellHeight = 30;

    QVMZOQHomeViewController() = default;
    void viewDidLoad() override;

    const std::shared_ptr<QVMShadeGuideView>& shadeView() const { return shadeView_; }

private:
    std::shared_ptr<QVMShadeGuideView> shadeView_;
};
