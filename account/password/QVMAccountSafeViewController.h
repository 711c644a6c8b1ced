#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/base/QVMBaseTableViewController.h"

// The account-safety page ("账户安全"): the login password, the trade password
// and the gesture lock. It reads the gesture and trade-password state again
// on every appearance.
class QVMAccountSafeViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMAccountSafeViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "账户安全";
    static constexpr int kPasswordSection = 0;
    static constexpr int kGestureSection = 1;
    static constexpr int kLoginPasswordRow = 0;
    static constexpr int kTradePasswordRow = 1;
    static constexpr int kGestureSwitchRow = 0;
    static constexpr int kModifyGestureRow = 1;
    static constexpr double kHeaderHeight = 10;
    static constexpr double kLineInset = 15;

    QVMAccountSafeViewController() = default;

    // The row titles by section.
    std::vector<std::vector<std::string>> dataArray;
    // A trade password is set: the row offers "修改", else "设置".
    bool tradePasswordSetting = false;

    bool gestureValue() const { return gestureValue_; }
    // A gesture password exists: rebuilds the gesture section and reloads.
    void setGestureValue(bool value);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // The gesture switch changed: set up a pattern when on, close it when off.
    void switchChanged(bool on);
    void tradePasswordClick();

private:
    std::shared_ptr<QVMAccountSafeViewController> strongSelf() {
        return std::static_pointer_cast<QVMAccountSafeViewController>(self());
    }
    void buildGestureSection();
    void push(const ui::ViewControllerPtr& screen);
    // The first trade password; its success marks it set and comes back here.
    void pushFirstTradePassword();

    bool gestureValue_ = false;
};
