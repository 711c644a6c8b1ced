#pragma once

#include <memory>

#include "account/bankcard/QVMBankLogo.h"
#include "account/bankcard/QVMBankLogoBgModel.h"
#include "shell/base/KKTableViewBaseCell.h"

class QVMBankModel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A bank that can be bound: logo, name and the per-payment and daily limits,
// with an arrow unless boleanClick is 1 (the add-card form's heading row).
class QVMCardInfoCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMCardInfoCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 66;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();

    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& cardName() const { return cardName_; }
    const std::shared_ptr<ui::Label>& cardDesc() const { return cardDesc_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    // 1 hides the arrow.
    long boleanClick = 0;

    void configWithModel(const QVMBankModel& model, const QVMBankLogoBgList& bankLogoBg);
    static std::shared_ptr<QVMBankLogoBgModel> getBankLogoBgModel(const QVMBankLogoBgList& entries,
                                                                  const QVMBankModel& model);

private:
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> cardName_, cardDesc_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    QVMRemoteImage logo_;
};
