#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mine/assets/QVMAssetModel.h"
#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// A product row of the assets page: name, slogan and the amount held
// (loaded from its interface file).
class QVMAssetDefaultCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMAssetDefaultCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 77;

    // A row's fixed texts and the summary's figure it shows.
    struct Product {
        const char* name;
        const char* desc;
        QVMAssetModel::Amount QVMAssetModel::*amount;
    };
    // In row order: wallet, seven-day, fixed-term, funds.
    static const std::vector<Product>& products();

    static double cellHeight() { return kCellHeight; }
    // Out of line: it anchors the class in its file, which registers the interface.
    double instanceCellHeight() const override;

    void loadInterface();

    const std::shared_ptr<ui::Label>& productName() const { return productName_; }
    const std::shared_ptr<ui::Label>& desc() const { return desc_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }

    // The row of that index with the summary's amount ("0.00" without a
    // summary); an index outside the rows changes nothing.
    void configWithModel(const std::shared_ptr<QVMAssetModel>& model, long type);

private:
    std::shared_ptr<ui::Label> productName_, desc_, rightLabel_;
};
