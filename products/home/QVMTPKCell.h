#pragma once

#include <memory>
#include <string>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class ImageView;
class Label;
class ProgressView;
} // namespace ui

// A fixed-term product on the home page: name, activity tag, annual rate
// (with an extra rate), term, amount left, sale progress, label text and a
// monthly-payment mark. A tap on the row reaches the home page through the
// row's tap callback.
class QVMTPKCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMTPKCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 150;
    static constexpr uint32_t kAccent = 0xFC6368;
    static constexpr uint32_t kTrack = 0xE6E6E6;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    // Outlets.
    std::shared_ptr<ui::Label> titleLabel, queryLabel, profitLabel, profitDescLabel, investDayLabel, investDayDescLabel,
        remainderLabel, remainderDescLabel, safeLabel, payMonthLabel;
    std::shared_ptr<ui::ProgressView> progressView;
    std::shared_ptr<ui::ImageView> safeImageView, payMonthImageView;

    // The row's QVMHomeModel with its queryModel.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // "8.2%" and "8.2+1.5%" as the styled rate.
    void setProfitPercentLabelString(const std::string& text);
    void setAddProfitPercentLabelString(const std::string& text);
};
