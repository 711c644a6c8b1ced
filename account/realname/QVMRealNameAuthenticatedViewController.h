#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMMyInfoModel;
class QVMRealNameHandler;

// The read-only real-name page ("实名认证"): head picture, masked name and
// masked ID number from the overview given at push time.
class QVMRealNameAuthenticatedViewController : public KKTableViewController {
    FND_CLASS(QVMRealNameAuthenticatedViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "实名认证";

    QVMRealNameAuthenticatedViewController() = default;

    // Set by the pusher before the screen loads.
    std::shared_ptr<QVMMyInfoModel> userInfoModel;

    const std::shared_ptr<QVMRealNameHandler>& handler() const { return handler_; }
    const KKTableViewDataSourcePtr& baseDataSource() const { return baseDataSource_; }

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<QVMRealNameHandler> handler_;
    KKTableViewDataSourcePtr baseDataSource_;
};
