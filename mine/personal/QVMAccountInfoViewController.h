#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "shell/base/QVMBaseTableViewController.h"

class QVMMyInfoModel;

// The account details ("账户详情"): the bound phone and the real-name state,
// from the account overview fetched on every appearance. The phone row leads
// to the bound phone and its change; the real-name row to the read-only page
// once certified, else to the form.
class QVMAccountInfoViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMAccountInfoViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "账户详情";
    static constexpr int kInfoSection = 1;
    static constexpr int kPhoneRow = 0;
    static constexpr int kRealNameRow = 1;

    QVMAccountInfoViewController() = default;

    // Filled by the opener, then from each overview.
    bool checked = false;
    std::optional<std::string> idNumber;
    std::optional<std::string> headPic;
    std::shared_ptr<QVMMyInfoModel> userInfoModel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getAccountInfo();
    // Applies a successful overview reply and reloads the rows.
    void doWithResponseData(const nlohmann::json& reply);

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    void pushRealName();
};
