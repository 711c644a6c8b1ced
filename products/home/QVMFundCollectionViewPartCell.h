#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "products/home/QVMHomeText.h"

class QVMFundModel;
namespace ui {
class Label;
}

// One fund of the home fund strip: name, return since January (coloured by
// its sign), caption, headline and the line under it.
class QVMFundCollectionViewPartCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kInterfaceFile = "QVMFundCollectionViewPartCell";
    static constexpr double kWidth = 160;
    static constexpr double kHeight = 164;

    QVMFundCollectionViewPartCell() = default;

    // Outlets.
    std::shared_ptr<ui::Label> titleLabel, profitLabel, profitDescribeLabel, countLabel, performanceLabel;

    void build();
    void configWithModel(const std::shared_ptr<QVMFundModel>& fund);

    static std::string formatFloat(float value) { return home::formatFloat(value); }
    static gfx::AttributedString changePercentStyle(const std::string& text) { return home::changePercentStyle(text); }
};
