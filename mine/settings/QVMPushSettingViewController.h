#pragma once

#include <string>

#include "shell/base/QVMListTableViewController.h"

// "消息推送": whether the phone lets the client show notifications, read
// each time the status row is built.
class QVMPushSettingViewController : public QVMListTableViewController {
    FND_CLASS(QVMPushSettingViewController, QVMListTableViewController)

public:
    static constexpr const char* kTitle = "消息推送";
    static constexpr const char* kOn = "已开启";
    static constexpr const char* kOff = "已关闭";

    QVMPushSettingViewController() = default;

    // "已开启" when any kind of notification is allowed, else "已关闭".
    static std::string pushStatus();

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};
