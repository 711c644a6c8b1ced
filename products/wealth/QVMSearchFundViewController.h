#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMLatestRequest.h"
#include "platform/ui/TextField.h"
#include "products/wealth/QVMSearchView.h"
#include "shell/base/QVMListTableViewController.h"

class BaseModel;

// Fund search: a search bar in the navigation bar over one table that shows
// either the hot funds under a head row (state 0) or the funds whose code
// begins with, or whose name holds, the typed text (state 1). Every editing
// event sends a request; only the reply to the latest one is applied, and the
// state changes with the list it fills. A row opens the fund's H5 archive page.
class QVMSearchFundViewController : public QVMListTableViewController,
                                    public ui::TextFieldDelegate,
                                    public QVMSearchViewTextFieldDelegate {
    FND_CLASS(QVMSearchFundViewController, QVMListTableViewController)

public:
    static constexpr const char* kHeadTitle = "热门搜索";

    static std::shared_ptr<QVMSearchFundViewController> create();
    QVMSearchFundViewController() = default;
    ~QVMSearchFundViewController() override;

    int64_t chooseStateIndex = 0;
    std::shared_ptr<QVMSearchView> searchView;
    // QVMFundModel items (hot list) or QVMSearchFundModel items (code search).
    std::vector<std::shared_ptr<BaseModel>> dataArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void createSearchView();
    void getHotSearch();
    void searchFundSearch(const std::string& text);
    void doWithHotSearchResponseData(const nlohmann::json& reply);
    void doWithFundResponseData(const nlohmann::json& reply) { doWithHotSearchResponseData(reply); }
    void doWithSearchFundResponseData(const nlohmann::json& reply);
    void changingTextField(ui::TextField& field);
    void cancelButtonClick() override;
    void resignKeyBoard();
    void viewTouchAction() { resignKeyBoard(); }

    // Table.
    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::weak_ptr<QVMSearchFundViewController> weakScreen();
    // The item a row shows, or none (the head row, past the end).
    std::shared_ptr<BaseModel> itemAt(int row) const;
    void leaveNavigationBar();

    // A reply to any but the latest request is dropped.
    QVMLatestRequest requests_;
    // A reply has filled the list (an empty one means nothing was found).
    bool answered_ = false;
};
