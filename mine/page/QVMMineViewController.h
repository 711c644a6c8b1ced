#pragma once

#include <memory>

#include "shell/base/QVMBaseTableViewController.h"

class QVMShadeGuideView;

// The mine tab's root ("我的"). For now: its tab item and the mine coach mark.
class QVMMineViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMMineViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMMineShadeViewShowed";

    QVMMineViewController() = default;
    void viewDidLoad() override;

    const std::shared_ptr<QVMShadeGuideView>& shadeView() const { return shadeView_; }

private:
    std::shared_ptr<QVMShadeGuideView> shadeView_;
};
