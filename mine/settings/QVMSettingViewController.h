#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/base/QVMBaseTableViewController.h"

// "设置": the client's version, then feedback, push settings and a rating in
// the app store.
class QVMSettingViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMSettingViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kFeedbackEvent = "zoq_click_yj_tj";
    static constexpr double kLineInset = 15;

    QVMSettingViewController() = default;

    // "意见反馈", "消息推送", "给个好评".
    const std::vector<std::string>& dataArray();
    // Set by the pages that open settings; settings never calls it.
    std::function<void()> logoutBlock;

    void viewDidLoad() override;

    void feedBack();
    void messagePush();
    // Hands the client's store page to the system; the client stays here.
    void rateInStore();

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    void push(const ui::ViewControllerPtr& screen);

    std::vector<std::string> dataArray_;
};
