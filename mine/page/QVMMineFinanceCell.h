#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mine/page/QVMMineButtonsCell.h"
#include "platform/graphics/Image.h"

// The product entries of the mine page: a 2 × 2 grid of "恒岚计", "周汐计",
// "基金" and "智能投顾", each with the user's holding.
class QVMMineFinanceCell : public QVMMineButtonsCell {
    QVM_CELL_CLASS(QVMMineFinanceCell, QVMMineButtonsCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMMineFinanceCellIdentifier";
    static constexpr double kCellHeight = 151;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    static std::shared_ptr<QVMMineFinanceCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

    // In grid order: left to right, then top to bottom.
    static std::vector<std::string> financeTitles();
    // The icons, loaded by name as the list is made.
    static std::vector<gfx::ImagePtr> financeIcons();

    // Holdings in grid order ("0.00" each for no summary).
    void setModel(const std::shared_ptr<QVMAssetModel>& model) override;

    const ui::ViewPtr& lineView() const { return lineView_; }

private:
    void build();

    ui::ViewPtr lineView_;
};
