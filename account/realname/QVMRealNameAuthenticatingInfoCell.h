#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// The explanatory text above a form; the text follows the row's screen class.
class QVMRealNameAuthenticatingInfoCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMRealNameAuthenticatingInfoCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 80;
    static constexpr double kTwoLineHeight = 60;
    static constexpr double kSingleLineHeight = 30;
    // Lines the interface file gives the text.
    static constexpr int kFileLines = 2;
    static constexpr uint32_t kHotlineColor = 0x1889CD;

    static double cellHeight() { return kCellHeight; }
    static double twoLineHeight() { return kTwoLineHeight; }
    static double singleLineHeight() { return kSingleLineHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& InfoLabel() const { return infoLabel_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // The SMS-code notice for a phone (shown masked), on any number of lines.
    void configWithDictionary(const std::optional<std::string>& phone);

private:
    void showHotlineNotice();

    std::shared_ptr<ui::Label> infoLabel_;
};
