#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "mine/assets/QVMAssetSummaryRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMListTableViewController.h"

class QVMAssetHeaderHighlightView;
class QVMAssetHeaderView;
class QVMAssetModel;

// "资产": the logged-in user's asset summary in a header that unfolds to show
// the money waiting for confirmation, and a row per product leading to its
// account page behind the login and real-name gates. No screen opens it.
class QVMAssetViewController : public QVMListTableViewController {
    FND_CLASS(QVMAssetViewController, QVMListTableViewController)

public:
    static constexpr const char* kTitle = "资产";

    // A row's analytics key and account page, in row order.
    struct Entry {
        const char* event;
        const char* path;
    };
    static const std::vector<Entry>& entries();

    QVMAssetViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshData() override;

    // The summary is asked for on every appearance and every pull.
    void getNetwork();
    // The summary in the reply's "data", nullptr when there is none; the
    // table shows it.
    void doWithHomeProductWithResponseData(const nlohmann::json& reply);
    // At logout: no summary, every amount "0.00".
    void cleanData();

    const std::shared_ptr<QVMAssetModel>& assetModel() const { return assetModel_; }
    // Each loaded from its interface file on first use and kept.
    const std::shared_ptr<QVMAssetHeaderView>& headerView();
    const std::shared_ptr<QVMAssetHeaderHighlightView>& headerHighlightView();
    // Whether the unfolded header shows.
    bool isShow() const { return isShow_; }

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

private:
    void setShow(bool show);
    // The row's page, behind the real-name screen for an uncertified user.
    void openCertified(const std::string& path);

    std::shared_ptr<QVMAssetModel> assetModel_;
    std::shared_ptr<QVMAssetHeaderView> headerView_;
    std::shared_ptr<QVMAssetHeaderHighlightView> headerHighlightView_;
    bool isShow_ = false;
    QVMAssetSummaryRequest summary_;
    fnd::ObserverToken logoutObserver_;
};
