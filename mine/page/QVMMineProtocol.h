#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

class QVMAssetModel;
class QVMMineCellButton;
class QVMMineViewController;

// The mine page's table: the wallet row, the product grid and the parents'
// row (built, never shown: the table has two sections), their heights and
// section headers. It wires the cells' buttons to the page, which decides
// what they open.
class QVMMineProtocol : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kSectionHeaderHeight = 40;

    std::weak_ptr<QVMMineViewController> controller;
    // The page keeps it equal to its own.
    std::shared_ptr<QVMAssetModel> assetModel;

    // Empty for the wallet section, then "理财" and "智·生活".
    static std::vector<std::string> sectionTitles();

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

    // Each takes a cell from the reuse queue or makes one, configures it for
    // the summary and the login state, and targets its buttons at the page.
    std::shared_ptr<ui::TableViewCell> walletCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip);
    std::shared_ptr<ui::TableViewCell> financeCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip);
    std::shared_ptr<ui::TableViewCell> discoverCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip);

private:
    using SetActions = void (QVMMineViewController::*)(const std::vector<std::shared_ptr<QVMMineCellButton>>&);
    // A grid of entries: its holdings, its look for the login state, its
    // buttons handed to the page's action set-up.
    template <class Cell>
    std::shared_ptr<ui::TableViewCell> buttonsCell(ui::TableView& table, SetActions setActions);
};
